// The file module over the Windows host: owns the file system and the
// processes and the base::Files built on them. The program entry makes one:
//   host::windows::HostFiles host_files(console);
#pragma once

#include "base/console_link.h"
#include "base/files.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_processes.h"

namespace host::windows {

class HostFiles {
 public:
  // Rotulix never changes its own environment, and its executable does not
  // move while it runs: what the processes say of them is taken once.
  explicit HostFiles(base::ConsoleLink& console)
      : files_(file_system_, processes_, console, base::ProgramFacts::kFixed) {}
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  base::Files& files() { return files_; }

 private:
  WindowsFileSystem file_system_;
  WindowsProcesses processes_;
  base::Files files_;
};

}  // namespace host::windows
