/*
 * Checks how a run ends: the exact bytes of the failure reports, then which of report, key prompt
 * and console closing each end of RunEnds performs, and in what order. The fixture leaves two
 * files with output still buffered, a test calls one end, and the recording console's events and
 * the files on disk show the effect. The last test works without the fixture and points the
 * process's standard output at a file.
 */
#include "base/run_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/machine.h"
#include "host/posix/posix_processes.h"
#include "host/posix/startup_failure.h"
#include "support/faulty_file_system.h"
#include "support/file_module_test.h"
#include "support/recording_console_link.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace base {
namespace {

// The status a host gives a break; RunEnds hands it back unchanged.
constexpr int kBreakStatus = 130;

using support::read_file;
using support::Op;
using Events = std::vector<std::string>;

TEST(UntrappedReport, IsWrittenByteByByte) {
  const struct { UntrappedFailure failure; std::string want; } kCases[] = {
      {{61, {0x0A3F, 0x01C2}},
       "\r\nDisk full in line 0 of module ROTULX10 at address 0A3F:01C2\r\n"},
      {{52, {0xBEEF, 0x000A}},
       "\r\nBad file name or number in line 0 of module ROTULX10 at address BEEF:000A\r\n"},
      {{1, {0, 0}}, "\r\nUnprintable error in line 0 of module ROTULX10 at address 0000:0000\r\n"},
      {{7, {1, 2}, false}, "\r\nOut of memory\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(untrapped_report(c.failure), c.want);
  }
  EXPECT_EQ(startup_report(StartupFailure::kOutOfMemory), "\r\nOut of memory\r\n");
  EXPECT_EQ(startup_report(StartupFailure::kInitialization),
            "\r\nError during run-time initialization\r\n");
}

class RunEndsTest : public support::FileModuleTest {
 protected:
  // Two files with output still in their buffers.
  void open_two_files() {
    files.table.open_file("listabbs.txt", 3, FileMode::kAppend);
    files.table.write_line(3, "GAME.ZIP Space game");
    files.table.open_file("other.txt", 4, FileMode::kAppend);
    files.table.write_line(4, "more");
  }
  // Also used after a close that was made to fail, so even then the file number must be free and
  // the handle given back. Only listabbs.txt is compared on disk, because other.txt is the one
  // whose close fails.
  void expect_files_written_and_closed() {
    EXPECT_EQ(read_file("listabbs.txt"), "GAME.ZIP Space game\r\n");
    EXPECT_FALSE(files.table.is_open(3));
    EXPECT_FALSE(files.table.is_open(4));
    EXPECT_EQ(fs.open_handles(), 0);
  }

  RunEnds ends{files.table, console, kBreakStatus};
};

TEST_F(RunEndsTest, UntrappedEndReportsClosesFilesPromptsAndClosesTheConsole) {
  open_two_files();
  EXPECT_EQ(ends.end_untrapped({61, {0x0A3F, 0x01C2}}), base::kExitFailure);
  EXPECT_EQ(console.events, (Events{"report", "key_prompt", "close_console"}));
  EXPECT_EQ(console.report, "\r\nDisk full in line 0 of module ROTULX10 at address 0A3F:01C2\r\n");
  expect_files_written_and_closed();
}

TEST_F(RunEndsTest, CloseFailureAtTheEndIsOneMoreReportAndTheEndGoesOn) {
  open_two_files();
  fs.fail(Op::kClose, Failure::kDiskFull, /*pass=*/1);  // listabbs.txt closes, other.txt not
  EXPECT_EQ(ends.end_untrapped({53, {0x0001, 0x0002}}), base::kExitFailure);
  EXPECT_EQ(console.events, (Events{"report", "report", "key_prompt", "close_console"}));
  // The second report carries the location of the closing, 1A2C:0E5F, not the 0001:0002 that was
  // handed in.
  EXPECT_EQ(console.report,
            "\r\nFile not found in line 0 of module ROTULX10 at address 0001:0002\r\n"
            "\r\nDisk full in line 0 of module ROTULX10 at address 1A2C:0E5F\r\n");
  expect_files_written_and_closed();
}

TEST_F(RunEndsTest, NormalEndClosesFilesWithoutAKeyPrompt) {
  open_two_files();
  EXPECT_EQ(ends.end_run(), 0);
  EXPECT_EQ(console.events, (Events{"close_console"}));
  EXPECT_EQ(console.report, "");
  expect_files_written_and_closed();
}

// A failed close turns a normal end into a failed one: the status changes from 0 to kExitFailure,
// and the key prompt appears that a clean normal end leaves out.
TEST_F(RunEndsTest, NormalEndThatCannotCloseReportsAndPrompts) {
  open_two_files();
  fs.fail(Op::kClose, Failure::kDeviceIo, /*pass=*/1);
  EXPECT_EQ(ends.end_run(), base::kExitFailure);
  EXPECT_EQ(console.events, (Events{"report", "key_prompt", "close_console"}));
  EXPECT_EQ(console.report, "\r\nDevice I/O error in line 0 of module ROTULX10 at address 1A2C:0E5F\r\n");
  expect_files_written_and_closed();
}

// A break prompts for a key but writes no report.
TEST_F(RunEndsTest, BreakClosesFilesAndPrompts) {
  open_two_files();
  EXPECT_EQ(ends.end_break(), kBreakStatus);
  EXPECT_EQ(console.events, (Events{"key_prompt", "close_console"}));
  expect_files_written_and_closed();
}

// Neither a report nor a key prompt here, yet the buffered lines must still reach the disk.
TEST_F(RunEndsTest, EndSignalWritesPendingOutputAndClosesTheConsole) {
  open_two_files();
  ends.end_signal(EndSignal{15});
  EXPECT_EQ(console.events, (Events{"close_console"}));
  expect_files_written_and_closed();
}

TEST(StartupFailure, IsWrittenToStandardOutput) {
  support::TempDir dir;
  // Keeps a duplicate of the real standard output so that it can be put back afterwards.
  const int saved = ::dup(STDOUT_FILENO);
  const int out = ::open("stdout.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(out, STDOUT_FILENO);
  // The report has to reach the descriptor before this returns: bytes left in a stdio buffer would
  // go out after the restore and miss the file.
  const int status = host::report_startup_failure(StartupFailure::kOutOfMemory);
  ::dup2(saved, STDOUT_FILENO);
  ::close(out);
  ::close(saved);
  // Checked only once standard output is restored, since gtest prints its failures there.
  EXPECT_EQ(status, base::kExitFailure);
  EXPECT_EQ(read_file("stdout.bin"), "\r\nOut of memory\r\n");
}

}  // namespace
}  // namespace base
