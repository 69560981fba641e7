// Running outside commands (RunCommand): one command line through the
// host's command interpreter, the console handed over for as long as it
// runs. How the interpreter runs the line is the host's (CommandInterpreter).
#pragma once

#include <string>
#include <string_view>

#include "base/console_link.h"
#include "base/system_ports.h"

namespace base {

class Commands {
 public:
  Commands(CommandInterpreter& interpreter, ConsoleLink& console) : interpreter_(interpreter), console_(console) {}

  // RunCommand. Returns once the command has ended, however it ended; a
  // line longer than the host takes raises 5 and runs nothing. Raises 61
  // "Disk full" when one of Rotulix's own extractors says that the host kept
  // it from writing its output (CommandEnd::output_not_written).
  void run_command(std::string_view line);

  // The word protected for the host's interpreter, so that it takes every
  // byte literally and hands the name on unchanged as one argument.
  std::string protect_word(std::string_view word) const { return interpreter_.protect_word(word); }

 private:
  CommandInterpreter& interpreter_;
  ConsoleLink& console_;
};

}  // namespace base
