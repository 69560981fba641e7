// The standard streams of the process as the console sees them: fd 0 and 1,
// each the console when it is a terminal (found once, when made).
#pragma once

#include "base/console_streams.h"
#include "host/posix/system_calls.h"  // write_all

namespace host {

class TtyStreams : public base::ConsoleStreams {
 public:
  TtyStreams();

  bool input_is_console() const override { return input_console_; }
  bool output_is_console() const override { return output_console_; }
  void write_output(std::string_view bytes) override;
  void write_error(std::string_view bytes) override;
  // One byte at a time, so that an outside command started later finds
  // standard input where the reply ended.
  int read_input_byte() override;

 private:
  bool input_console_;
  bool output_console_;
  bool input_ended_ = false;
};

}  // namespace host
