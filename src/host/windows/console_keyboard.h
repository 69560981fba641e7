// The keyboard of a Windows console: KEY_EVENT records read with
// ReadConsoleInputW become keys (console_keys.h), a WINDOW_BUFFER_SIZE_EVENT
// the resize, and the control handler's break and ends are taken between
// records.
#pragma once

#include <chrono>
#include <deque>

#include "base/keys.h"
#include "host/windows/console_display.h"

namespace host::windows {

class ConsoleKeyboard final : public base::KeySource {
 public:
  // input: the console's input handle (HANDLE); display hears of resizes.
  ConsoleKeyboard(void* input, ConsoleDisplay* display) : input_(input), display_(display) {}

  base::Key read_key() override;
  void discard_typed_ahead() override;
  void pause(std::chrono::milliseconds length) override;

 private:
  // Reads the records waiting, at most `wait` for the first.
  void read_records(unsigned long wait_ms);

  void* input_;
  ConsoleDisplay* display_;
  std::deque<base::Key> keys_;
};

}  // namespace host::windows
