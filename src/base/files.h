// The file module: text files under file numbers (the FileTable), what is
// done to directories (DeleteFile, ChangeDirectory) and the running of
// outside commands (RunCommand), each over the host's ports. No operation
// prints; every failure raises one error code.
//
// The program entry builds the real one through host/host_files.h:
//   host::HostFiles host_files(console);   // console: the base::ConsoleLink
//   base::Files& files = host_files.files();
// Tests build it over their own FileSystem and Processes.
#pragma once

#include "base/commands.h"
#include "base/console_link.h"
#include "base/directories.h"
#include "base/file_table.h"
#include "base/system_ports.h"

namespace base {

struct Files {
  Files(FileSystem& file_system, Processes& processes, ConsoleLink& console,
        ProgramFacts facts = ProgramFacts::kMayChange)
      : table(file_system), directories(file_system, table), commands(processes, console, facts) {}
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  FileTable table;
  Directories directories;
  Commands commands;
};

}  // namespace base
