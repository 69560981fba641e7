// The standard input and output streams as the console sees them: whether
// each is the console itself (found once, at open), and their bytes.
#pragma once

#include <string_view>

namespace base {

class ConsoleStreams {
 public:
  virtual ~ConsoleStreams() = default;

  virtual bool input_is_console() const = 0;
  virtual bool output_is_console() const = 0;

  // The bytes, unchanged, to standard output.
  virtual void write_output(std::string_view bytes) = 0;
  // The bytes, unchanged, to standard error.
  virtual void write_error(std::string_view bytes) = 0;

  // One byte of standard input, or -1 at its end. Throws EndSignal when an
  // end request arrives from outside while it waits.
  virtual int read_input_byte() = 0;
};

}  // namespace base
