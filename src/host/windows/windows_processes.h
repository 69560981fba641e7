// Starting outside commands on Windows: CreateProcessW, with the program's
// own tool directory (the directory of rotulix.exe, where the extractors
// are) first on the PATH the command gets. An interpreter's "/C" line goes
// to cmd.exe as "/S /C" and the line, the words protected for cmd.exe (see
// cmd_line.h), or starts its program directly when cmd.exe could not carry
// a word unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/system_ports.h"

namespace host::windows {

class WindowsProcesses final : public base::Processes {
 public:
  // The names in upper case: Windows reads them case-blind ("ComSpec" is
  // COMSPEC), and the program looks them up as written.
  std::vector<std::string> environment() override;
  std::optional<std::string> tool_directory() override;
  std::optional<std::string> executable_directory() override;
  base::CommandEnd run_and_wait(const std::vector<std::string>& argv, const std::vector<std::string>& env) override;
  // A name with a drive, a '\' or a '/' is taken as it is when it exists;
  // any other is looked for on the environment's PATH (';' between
  // directories), with each extension of PATHEXT. search_path, written for
  // the POSIX shell, says nothing on Windows.
  std::optional<std::string> find_program(const std::string& name, const std::string& search_path) override;

 private:
  // Starts the command line with the program, the environment given the
  // tool directory first on its PATH, and waits.
  base::CommandEnd start(const std::string& program, const std::string& line, const std::vector<std::string>& env);
  std::optional<std::string> find_on_path(const std::string& name, const std::vector<std::string>& env);
};

// The entry NAME=value with NAME in upper case.
std::string upper_case_name(std::string entry);

// The environment with dir first on its PATH (the first entry named PATH
// in any case; one is made when there is none).
std::vector<std::string> with_first_on_path(std::vector<std::string> env, const std::string& dir);

}  // namespace host::windows
