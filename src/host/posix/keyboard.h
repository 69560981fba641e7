// The keyboard of the console: bytes read from a terminal descriptor and
// decoded into keys, a begun escape sequence settled after a short timeout.
// The same descriptor carries the terminal's answers to a cursor query;
// they are taken out of the bytes, and keys typed meanwhile stay typed.
#pragma once

#include <signal.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "base/display.h"
#include "base/keys.h"
#include "host/key_decoder.h"

namespace host {

class Keyboard : public base::KeySource {
 public:
  // fd: the terminal keys are read from; charset: its characters, which
  // outlive the keyboard.
  Keyboard(int fd, const TerminalCharset& charset);

  // A resize of the window while it waits comes back as KeyKind::kResize.
  base::Key read_key() override;
  void discard_typed_ahead() override;
  void pause(std::chrono::milliseconds length) override;

  // Waits up to `timeout` for a cursor position report; none when the
  // terminal does not answer in time. With breaks_are_signals, a Ctrl-C or
  // Ctrl-\ read meanwhile (typed while the terminal made no signal of it)
  // is recorded as the interrupt it stands for.
  std::optional<base::CursorPos> await_cursor_report(std::chrono::milliseconds timeout,
                                                     bool breaks_are_signals = false);

  // Called whenever keys are about to be awaited (read_key, pause,
  // discard_typed_ahead): the display makes the breaks keys again.
  void on_keys_awaited(std::function<void()> hook) { keys_awaited_ = std::move(hook); }

  // How long a begun escape sequence waits for its next byte.
  static constexpr int kEscapeTimeoutMs = 50;

 private:
  // Reads what the terminal has within timeout_ms (-1: wait), into input_,
  // the wait under the signal mask `mask`.
  bool read_input(int timeout_ms, const sigset_t* mask);
  void keys_awaited() {
    if (keys_awaited_) keys_awaited_();
  }

  int fd_;
  unsigned size_changes_seen_;
  std::string input_;  // bytes not yet decoded
  KeyDecoder decoder_;
  std::deque<base::Key> keys_;
  std::function<void()> keys_awaited_;
};

// Finds a cursor position report ESC [ r ; c R in bytes; on success removes
// it, leaving the bytes around it.
std::optional<base::CursorPos> take_cursor_report(std::string& bytes);

}  // namespace host
