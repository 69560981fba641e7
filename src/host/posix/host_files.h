// The file module over the real host: owns the POSIX file system, the
// processes, the shell's commands and the base::Machine built on them. The
// POSIX host (posix_host.cc) makes one:
//   host::HostFiles host_files(console);
//   base::Machine& files = host_files.files();
#pragma once

#include "base/console_link.h"
#include "base/machine.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_processes.h"
#include "host/posix/shell_commands.h"

namespace host {

class HostFiles {
 public:
  // Rotulix never changes its own environment, and its executable does not
  // move while it runs: what the processes say of them is taken once. Its
  // current directory changes only through its own ChDir, so its name is
  // asked of the kernel once for each directory, not at every file.
  explicit HostFiles(base::ConsoleLink& console)
      : file_system_(DirectoryChanges::kOnlyHere), commands_(processes_, ProgramFacts::kFixed),
        files_(file_system_, commands_, console) {
    processes_.take_directory_from(file_system_);
  }
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  base::Machine& files() { return files_; }

 private:
  PosixFileSystem file_system_;
  PosixProcesses processes_;
  ShellCommands commands_;
  base::Machine files_;
};

}  // namespace host
