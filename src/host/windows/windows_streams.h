// The standard streams on Windows as the console sees them: each is the
// console when it is a console handle (GetConsoleMode answers), else a file
// or a pipe whose bytes pass unchanged.
#pragma once

#include <string>

#include "base/console_streams.h"

namespace host::windows {

class WindowsStreams final : public base::ConsoleStreams {
 public:
  WindowsStreams();

  bool input_is_console() const override { return input_is_console_; }
  bool output_is_console() const override { return output_is_console_; }
  void write_output(std::string_view bytes) override;
  void write_error(std::string_view bytes) override;
  int read_input_byte() override;

 private:
  void* input_;   // HANDLE
  void* output_;  // HANDLE
  void* error_;   // HANDLE
  bool input_is_console_;
  bool output_is_console_;
  std::string buffered_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// Writes all of the bytes to standard output; false when they could not be.
bool write_standard_output(std::string_view bytes);

}  // namespace host::windows
