// The machine as the program reaches it, the file module: text files under
// file numbers (the FileTable), what is done to directories (DeleteFile,
// ChangeDirectory) and the running of outside commands (RunCommand), each
// over the host's ports. No operation prints; every failure raises one
// error code.
//
// The program entry gets the real one from the host it was built for; tests
// build it over their own FileSystem and CommandInterpreter.
#pragma once

#include "base/commands.h"
#include "base/console_link.h"
#include "base/directories.h"
#include "base/file_table.h"
#include "base/system_ports.h"

namespace base {

struct Machine {
  Machine(FileSystem& file_system, CommandInterpreter& interpreter, ConsoleLink& console)
      : table(file_system), directories(file_system, table), commands(interpreter, console) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  FileTable table;
  Directories directories;
  Commands commands;
};

}  // namespace base
