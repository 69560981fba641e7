// The command interpreter of a POSIX host. COMSPEC, when the environment
// sets it, names the interpreter, started with "/C" and the line; otherwise
// /bin/sh -c runs it, with Rotulix's own tool directory first on the PATH
// it is given, and a plain line (see plain_command_words) starts its
// program directly, as the shell would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_ports.h"
#include "host/posix/processes.h"

namespace host {

// The line reaches the interpreter as one argument, and the kernel takes an
// argument of at most 131,072 bytes with its closing NUL.
inline constexpr std::size_t kMaxCommandLineLength = 131'071;

// Whether what Processes says of the program itself (its environment, its
// tool and executable directories) may change while it runs, or is taken
// once, at the first command.
enum class ProgramFacts { kMayChange, kFixed };

class ShellCommands final : public base::CommandInterpreter {
 public:
  explicit ShellCommands(Processes& processes, ProgramFacts facts = ProgramFacts::kMayChange)
      : processes_(processes), facts_(facts) {}

  // Quoted for /bin/sh (protect_shell_word): COMSPEC's interpreter gets the
  // same words, as a DOS interpreter would take them.
  std::string protect_word(std::string_view word) override;
  std::size_t max_line_length() override { return kMaxCommandLineLength; }
  base::CommandEnd run_line(std::string_view line) override;

 private:
  // COMSPEC's program: the value itself when it holds a slash, else found
  // on the absolute entries of PATH (never in the current directory);
  // nullopt when it is not found. Looked up once for a run's COMSPEC.
  std::optional<std::string> interpreter(const std::string& comspec, const std::vector<std::string>& env);
  // The program's environment, and the COMSPEC it sets (the first entry's).
  struct Environment {
    std::vector<std::string> entries;
    std::optional<std::string> comspec;
  };
  // The environment with the PATH the shell gets, kept for as long as the
  // program's own environment and the directories stay the same.
  const std::vector<std::string>& shell_environment(const std::vector<std::string>& env);
  // The environment for this command: asked for again unless the facts are
  // fixed and it was taken already.
  const Environment& environment();

  Processes& processes_;
  const ProgramFacts facts_;
  std::optional<Environment> environment_;
  struct FoundInterpreter {
    std::string comspec, path_env;
    std::optional<std::string> program;
  };
  std::optional<FoundInterpreter> found_interpreter_;
  struct ShellEnvironment {
    std::vector<std::string> from;
    std::optional<std::string> tool_dir, exe_dir;
    std::vector<std::string> env;
  };
  std::optional<ShellEnvironment> shell_environment_;
};

}  // namespace host
