// Starting outside commands on Windows: CreateProcessW, with the program's
// own tool directory (the directory of rotulix.exe, where the extractors
// are) first on the PATH the command gets, and the wait for its end.
// What a line means is the interpreter's (CmdCommands).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/system_ports.h"

namespace host::windows {

class WindowsProcesses {
 public:
  // The names in upper case: Windows reads them case-blind ("ComSpec" is
  // COMSPEC), and the program looks them up as written.
  std::vector<std::string> environment();
  // The directory of rotulix.exe, where the extractors ship.
  std::optional<std::string> tool_directory();
  // A name with a drive, a '\' or a '/' is taken as it is when it exists;
  // any other is looked for on the environment's PATH (';' between
  // directories), with each extension of PATHEXT, never in the current
  // directory.
  std::optional<std::string> find_program(const std::string& name, const std::vector<std::string>& env);
  // Starts the command line with the program, the environment given the
  // tool directory first on its PATH, and waits.
  base::CommandEnd start(const std::string& program, const std::string& line, const std::vector<std::string>& env);

 private:
  std::optional<std::string> find_on_path(const std::string& name, const std::vector<std::string>& env);
};

// The entry NAME=value with NAME in upper case.
std::string upper_case_name(std::string entry);

// The environment with dir first on its PATH (the first entry named PATH
// in any case; one is made when there is none).
std::vector<std::string> with_first_on_path(std::vector<std::string> env, const std::string& dir);

}  // namespace host::windows
