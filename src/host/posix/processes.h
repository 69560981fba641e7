// Starting processes on a POSIX host, as the shell's commands need it: the
// program's own facts (its environment, its tool and executable
// directories) and the starts themselves. PosixProcesses is the real one;
// tests wrap it to choose the facts or to inject failures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/system_ports.h"

namespace host {

class Processes {
 public:
  virtual ~Processes() = default;

  // The program's environment, entry by entry ("NAME=value").
  virtual std::vector<std::string> environment() = 0;
  // Rotulix's own tool directory (the extractors), when it exists.
  virtual std::optional<std::string> tool_directory() = 0;
  // The directory of Rotulix's own executable.
  virtual std::optional<std::string> executable_directory() = 0;
  // Starts argv[0] (a path, never searched) with argv and env, and waits
  // for its end. The command gets the default dispositions and an open
  // signal mask; Rotulix takes interrupt and quit meanwhile as the
  // command's (CommandEnd::interrupted).
  virtual base::CommandEnd run_and_wait(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& env) = 0;

  // Starts the program that /bin/sh -c would start for the simple command
  // `words` in env: words[0] looked up on env's PATH as the shell does, the
  // environment as the shell hands it on, then waited for as run_and_wait
  // does. Wherever the shell would do something else (no program found, one
  // it cannot execute, an environment it would not pass on as it is), nothing
  // is started and start_failure says so: the caller gives the line to the
  // shell. This default starts nothing.
  virtual base::CommandEnd run_simple_command(const std::vector<std::string>& words,
                                              const std::vector<std::string>& env) {
    (void)words;
    (void)env;
    return base::CommandEnd{base::Failure::kOther};
  }

  // The first directory of search_path (absolute directories separated by
  // ':') that holds name as an executable regular file, joined with it.
  // This default finds nothing.
  virtual std::optional<std::string> find_program(const std::string& name, const std::string& search_path) {
    (void)name;
    (void)search_path;
    return std::nullopt;
  }
};

}  // namespace host
