// Running outside commands (RunCommand): one command line through the
// command interpreter, the console handed over for as long as it runs.
// COMSPEC, when the environment sets it, names the interpreter, started
// with "/C" and the line; otherwise /bin/sh -c runs it, with Rotulix's own
// tool directory first on the PATH it is given, and a plain line (see
// plain_command_words) starts its program directly, as the shell would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console_link.h"
#include "base/system_ports.h"

namespace base {

// The line reaches the interpreter as one argument, and the kernel takes an
// argument of at most 131,072 bytes with its closing NUL.
inline constexpr std::size_t kMaxCommandLineLength = 131'071;

// Whether what Processes says of the program itself (its environment, its
// tool and executable directories) may change while it runs, or is taken
// once, at the first command.
enum class ProgramFacts { kMayChange, kFixed };

class Commands {
 public:
  Commands(Processes& processes, ConsoleLink& console, ProgramFacts facts = ProgramFacts::kMayChange)
      : processes_(processes), console_(console), facts_(facts) {}

  // RunCommand. Returns once the command has ended, however it ended.
  // Raises 61 "Disk full" when one of Rotulix's own extractors, started
  // directly, says that the host kept it from writing its output.
  void run_command(std::string_view line);

  // The word protected for /bin/sh, so that it takes every byte literally
  // and hands the name on unchanged as one argument.
  std::string protect_word(std::string_view word) const;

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
  CommandEnd start(std::string_view line, const Environment& environment);
  // The environment with the PATH the shell gets, kept for as long as the
  // program's own environment and the directories stay the same.
  const std::vector<std::string>& shell_environment(const std::vector<std::string>& env);
  // The environment for this command: asked for again unless the facts are
  // fixed and it was taken already.
  const Environment& environment();

  Processes& processes_;
  ConsoleLink& console_;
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

}  // namespace base
