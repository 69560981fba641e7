// Running outside commands (RunCommand): one command line through the
// command interpreter, the console handed over for as long as it runs.
// COMSPEC, when the environment sets it, names the interpreter, started
// with "/C" and the line; otherwise /bin/sh -c runs it, with Rotulix's own
// tool directory first on the PATH it is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/console_link.h"
#include "base/system_ports.h"

namespace base {

inline constexpr std::size_t kMaxCommandLineLength = 124;

class Commands {
 public:
  Commands(Processes& processes, ConsoleLink& console) : processes_(processes), console_(console) {}

  // RunCommand. Returns once the command has ended, however it ended.
  void run_command(std::string_view line);

  // The word protected for /bin/sh, so that it takes every byte literally
  // and hands the name on unchanged as one argument.
  std::string protect_word(std::string_view word) const;

 private:
  Processes& processes_;
  ConsoleLink& console_;
};

}  // namespace base
