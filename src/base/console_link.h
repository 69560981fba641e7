// What the file module and the ends of a run need of the console: handing it
// over around an outside command, and the operator-facing parts of an end.
// The console implements it; tests of the other modules fake it.
#pragma once

#include <string_view>

namespace base {

class ConsoleLink {
 public:
  virtual ~ConsoleLink() = default;

  // ReleaseConsole / ReclaimConsole, around every outside command.
  virtual void release_console() = 0;
  virtual void reclaim_console() = 0;

  // Bytes written to standard output byte by byte, bypassing the dialogue's
  // text rules (the untrapped-error report). CR and LF act as themselves.
  virtual void write_report(std::string_view bytes) = 0;

  // The key prompt "Hit any key to return to system"; does nothing unless
  // standard input and standard output are both the console.
  virtual void key_prompt() = 0;

  // CloseConsole: the terminal given back as it was found.
  virtual void close_console() = 0;
};

}  // namespace base
