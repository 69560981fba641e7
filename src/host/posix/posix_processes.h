// Starting outside commands on a POSIX host, for the shell's commands
// (Processes), and Rotulix's own tool directory.
#pragma once

#include <sys/types.h>

#include "base/system_ports.h"
#include "host/posix/processes.h"
#include "host/posix/resident_extractor.h"

namespace host {

class PosixProcesses : public Processes {
 public:
  std::vector<std::string> environment() override;
  std::optional<std::string> tool_directory() override;
  std::optional<std::string> executable_directory() override;
  base::CommandEnd run_and_wait(const std::vector<std::string>& argv,
                                const std::vector<std::string>& env) override;
  base::CommandEnd run_simple_command(const std::vector<std::string>& words,
                                      const std::vector<std::string>& env) override;
  std::optional<std::string> find_program(const std::string& name, const std::string& search_path) override;

  // The current directory's name is taken from `fs` instead of the kernel:
  // the program entry's file system knows it without asking.
  void take_directory_from(base::FileSystem& fs) { directory_source_ = &fs; }

  // The resident extractor's process, -1 while none runs.
  pid_t resident_pid() const { return resident_.pid(); }

 private:
  // Found at the first command and kept: the executable does not move
  // during a run, and every command needs both.
  bool located_ = false;
  std::optional<std::string> executable_directory_;
  std::optional<std::string> tool_directory_;
  void locate();
  // Whether program (a path) stands in Rotulix's own tool directory.
  bool in_tool_directory(const std::string& program);

  // Our extractor, as the tool directory holds it (device and inode), when
  // calls of it may go to the resident: ROTULIX_RESIDENT is not "0", it is
  // a program of ours, and a fresh start would get nothing the resident
  // cannot give each call (a processor-time limit counts from a start).
  bool resident_known_ = false;
  bool resident_allowed_ = false;
  dev_t extractor_device_ = 0;
  ino_t extractor_inode_ = 0;
  bool served_by_resident(const std::string& program);
  ResidentExtractor resident_;

  // What shell_environment() makes of the environment, kept for as long as
  // the environment and the current directory stay those it was made for:
  // the same for every command of a run.
  const std::optional<std::vector<std::string>>& handed_on(const std::vector<std::string>& env);
  bool handed_on_known_ = false;
  std::vector<std::string> handed_on_from_;
  std::string handed_on_in_;
  std::optional<std::vector<std::string>> handed_on_;
  std::vector<char> directory_name_;
  std::string directory_now_;
  base::FileSystem* directory_source_ = nullptr;
  bool current_directory(std::string& out);
};

// The exit status of our own extractors for "the host kept me from writing
// file_id.diz" (no space, quota, a read-only medium, an I/O error): their
// man page names it, and run_simple_command turns it into
// CommandEnd::output_not_written for a program of the tool directory.
inline constexpr int kOutputNotWrittenStatus = 3;

// <dir of the executable>/libexec/rotulix when it exists (the build tree),
// else <dir>/../libexec/rotulix when that exists (installed).
std::optional<std::string> find_tool_directory(const std::string& executable_dir);

}  // namespace host
