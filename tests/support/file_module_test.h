// A test fixture: the file module (base::Machine) over the real disk with
// failures injected at the host seam, in a fresh current directory, its
// console link recording.
#pragma once

#include <gtest/gtest.h>

#include "base/machine.h"
#include "host/posix/posix_processes.h"
#include "host/posix/shell_commands.h"
#include "support/faulty_file_system.h"
#include "support/recording_console_link.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace support {

class FileModuleTest : public testing::Test {
 protected:
  TempDir dir;
  FaultyFileSystem fs;
  host::PosixProcesses processes;
  host::ShellCommands shell{processes};
  RecordingConsoleLink console;
  base::Machine files{fs, shell, console};
};

}  // namespace support
