// The file system's retry loops and its answers to the system's failures,
// driven through the system-call seam under the real file module: a call
// interrupted by a signal (EINTR) is made again and nothing is lost, a
// short count is followed by the rest, and a failure part-way is reported
// as the error tables say.
#include "host/posix/posix_file_system.h"

#include <errno.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/machine.h"
#include "host/posix/posix_processes.h"
#include "host/posix/shell_commands.h"
#include "support/raised_code.h"
#include "support/recording_console_link.h"
#include "support/system_call_faults.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host {
namespace {

using support::code_of;
using support::SystemCall;

// Member order matters: the machine is built from the file system, the shell and the console, so
// it comes after them, and the scratch directory, made first, is destroyed last.
class PosixFileSystemSeam : public testing::Test {
 protected:
  support::TempDir dir;
  PosixFileSystem fs;
  PosixProcesses processes;
  host::ShellCommands shell{processes};
  support::RecordingConsoleLink console;
  base::Machine files{fs, shell, console};
  support::SystemCallFaults faults;
};

TEST_F(PosixFileSystemSeam, InterruptedCallsAreMadeAgain) {
  support::write_file("in.txt", "first\r\nsecond\r\n");
  // Two interrupted opens and then a real one make the three calls counted below.
  faults.fail(SystemCall::kOpen, EINTR, 2);
  faults.fail(SystemCall::kRead, EINTR);
  files.table.open_file("in.txt", 1, base::FileMode::kRead);
  EXPECT_EQ(files.table.read_line(1), "first");
  EXPECT_EQ(files.table.read_line(1), "second");
  EXPECT_TRUE(files.table.at_end_of_file(1));
  EXPECT_EQ(faults.calls(SystemCall::kOpen), 3);
  // Just a lower bound, since the number of real reads depends on the buffering.
  EXPECT_GE(faults.calls(SystemCall::kRead), 2);

  files.table.open_file("out.txt", 3, base::FileMode::kAppend);
  faults.fail(SystemCall::kWrite, EINTR, 3);
  files.table.write_line(3, "line");
  files.table.close_all_files();
  EXPECT_EQ(support::read_file("out.txt"), "line\r\n");
  // Three interrupted writes, then one that takes all six bytes of the line.
  EXPECT_EQ(faults.calls(SystemCall::kWrite), 4);
}

TEST_F(PosixFileSystemSeam, ShortCountsAreFollowedByTheRest) {
  files.table.open_file("out.txt", 3, base::FileMode::kAppend);
  const std::string line(700, 'x');
  faults.short_writes(7);
  files.table.write_line(3, line);
  files.table.close_file(3);
  EXPECT_EQ(support::read_file("out.txt"), line + "\r\n");
  // The line and its CR LF are 702 bytes; at 7 bytes a write that takes 101 calls.
  EXPECT_GT(faults.calls(SystemCall::kWrite), 100);
}

TEST_F(PosixFileSystemSeam, WritesFailingPartWayAreCutBackAndReportedByTheirKind) {
  const struct {
    const char* what;
    int error;
    std::size_t room;  // what the disk takes of the line before the error
    base::ErrorCode want;
  } kCases[] = {
      {"no space after part of the line", ENOSPC, 3, base::code::kDiskFull},
      {"no space at once", ENOSPC, 0, base::code::kDiskFull},
      {"quota after part of the line", EDQUOT, 3, base::code::kDiskFull},
      {"a bad descriptor", EBADF, 0, base::code::kPathFileAccessError},
      {"the device fails after part", EIO, 3, base::code::kDeviceIoError},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    files.table.open_file("out.txt", 3, base::FileMode::kAppend);
    files.table.write_line(3, "first");
    faults.short_writes(c.room);
    // With room 3 the first write takes 3 bytes and the next one fails; with room 0 the writes are
    // not shortened and the first one fails at once.
    faults.fail(SystemCall::kWrite, c.error, 1, c.room > 0 ? 1 : 0);
    EXPECT_EQ(code_of([&] { files.table.write_line(3, "second line"); }), c.want);
    faults.short_writes(0);
    // A full disk also closes the file number; after the other errors it stays open.
    EXPECT_EQ(files.table.is_open(3), c.want != base::code::kDiskFull);
    files.table.close_all_files();
    EXPECT_EQ(support::read_file("out.txt"), "first\r\n") << "no part of the second line";
    // The file is opened for appending, so one left here would put its text in front of the next
    // case's.
    std::remove("out.txt");
  }
}

// On Linux the descriptor is already released when close answers EINTR, so a second close could
// hit one that has since been given to another file. The interruption therefore counts as success,
// while EBADF is raised as an error and still leaves the file number closed.
TEST_F(PosixFileSystemSeam, CloseIsNeverMadeAgain) {
  files.table.open_file("out.txt", 3, base::FileMode::kAppend);
  faults.fail(SystemCall::kClose, EINTR);
  EXPECT_EQ(code_of([&] { files.table.close_file(3); }), 0);
  EXPECT_EQ(faults.calls(SystemCall::kClose), 1);
  files.table.open_file("out.txt", 3, base::FileMode::kAppend);
  faults.fail(SystemCall::kClose, EBADF);
  EXPECT_EQ(code_of([&] { files.table.close_file(3); }), base::code::kPathFileAccessError);
  EXPECT_FALSE(files.table.is_open(3));
}

}  // namespace
}  // namespace host
