// SIGWINCH, the terminal window resized: its handler only counts. The
// display and the keyboard each compare the count with the one they saw
// last, so neither takes the news from the other.
#pragma once

namespace host {

// Installs the counting handler once (with SA_RESTART: the other waits of
// the run go on undisturbed; the keyboard's poll still returns early).
void watch_window_size();

// How many times the window has been resized since watching began.
unsigned window_size_changes();

}  // namespace host
