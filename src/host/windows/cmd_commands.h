// The command interpreter of the Windows host: COMSPEC (cmd.exe, found on
// PATH when the variable is unset) runs each line as "/S /C" and the line
// between quotes, with Rotulix's own tool directory first on PATH; a plain
// line holding a word that cmd.exe cannot carry unchanged starts its
// program directly with the same words (cmd_line.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_ports.h"
#include "host/windows/windows_processes.h"

namespace host::windows {

// cmd.exe reads a line of at most 8191 characters; the line reaches it
// between two quotes. A byte of UTF-8 is never fewer characters than one.
inline constexpr std::size_t kMaxCommandLineLength = 8'189;

class CmdCommands final : public base::CommandInterpreter {
 public:
  explicit CmdCommands(WindowsProcesses& processes) : processes_(processes) {}

  std::string protect_word(std::string_view word) override;
  std::size_t max_line_length() override { return kMaxCommandLineLength; }
  base::CommandEnd run_line(std::string_view line) override;

 private:
  // Rotulix never changes its own environment: it is taken once, at the
  // first command, with the interpreter it names.
  struct Environment {
    std::vector<std::string> entries;
    std::vector<std::string> with_tools;  // the tool directory first on PATH
    std::optional<std::string> interpreter;
  };
  const Environment& environment();

  WindowsProcesses& processes_;
  std::optional<Environment> environment_;
};

}  // namespace host::windows
