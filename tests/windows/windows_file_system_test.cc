// The Windows file system port on the real disk (under Wine): appending
// under the whole-file lock, a second opening refused as a second run is
// on Linux, reads of a locked file refused, a failed write cut back, and
// the look-ups.
#include "host/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host::windows {
namespace {

using base::Failure;

std::string read_all(WindowsFileSystem& fs, base::Handle h) {
  std::string out;
  char buffer[7];
  for (std::size_t got = 1; got > 0;) {
    EXPECT_EQ(fs.read(h, buffer, sizeof buffer, got), Failure::kNone);
    out.append(buffer, got);
  }
  return out;
}

TEST(WindowsFileSystem, AppendingLandsAtTheEndAndLocksOutEveryOtherOpening) {
  const support::ScratchDir dir;
  const std::string listing = dir / "listabbs.txt";
  support::write_file(listing, "OLD.ZIP x\r\n");
  WindowsFileSystem fs, other_run;
  base::Handle h = -1;
  ASSERT_EQ(fs.open_append(listing, h), Failure::kNone);
  // Reading from the start, then writing: the write still lands at the end.
  ASSERT_EQ(fs.seek(h, 0), Failure::kNone);
  char first[3];
  std::size_t got = 0;
  ASSERT_EQ(fs.read(h, first, sizeof first, got), Failure::kNone);
  ASSERT_EQ(fs.write(h, "NEW.ZIP y\r\n", 11), Failure::kNone);

  base::Handle second = -1;
  EXPECT_EQ(other_run.open_append(listing, second), Failure::kLockViolation);
  EXPECT_EQ(other_run.open_read(listing, base::Links::kTrusted, second), Failure::kLockViolation);
  EXPECT_EQ(fs.open_append(listing, second), Failure::kLockViolation);  // another opening too

  std::uint64_t size = 0;
  ASSERT_EQ(fs.size(h, size), Failure::kNone);
  EXPECT_EQ(size, 22u);
  ASSERT_EQ(fs.truncate(h, 11), Failure::kNone);
  ASSERT_EQ(fs.close(h), Failure::kNone);
  EXPECT_EQ(support::read_file(listing), "OLD.ZIP x\r\n");

  // Closed: the lock is gone with it.
  ASSERT_EQ(other_run.open_read(listing, base::Links::kTrusted, second), Failure::kNone);
  EXPECT_EQ(read_all(other_run, second), "OLD.ZIP x\r\n");
  EXPECT_EQ(other_run.write(second, "z", 1), Failure::kAccessDenied);  // opened for reading
  EXPECT_EQ(other_run.close(second), Failure::kNone);
  EXPECT_EQ(other_run.close(second), Failure::kOther);  // gone whatever the answer
}

TEST(WindowsFileSystem, OpeningsAnswerTheirFailureKinds) {
  const support::ScratchDir dir;
  support::write_file(dir / "locked.txt", "r", 0444);
  WindowsFileSystem fs;
  base::Handle h = -1;
  EXPECT_EQ(fs.open_read(dir / "missing.txt", base::Links::kTrusted, h), Failure::kFileNotFound);
  EXPECT_EQ(fs.open_read(dir / "no/such.txt", base::Links::kTrusted, h), Failure::kPathNotFound);
  EXPECT_EQ(fs.open_append(dir / "locked.txt", h), Failure::kAccessDenied);  // read-only
  EXPECT_EQ(fs.open_read(dir.path(), base::Links::kTrusted, h), Failure::kAccessDenied);  // a directory
  ASSERT_EQ(fs.create_file(dir / "new.txt", h), Failure::kNone);
  EXPECT_EQ(fs.close(h), Failure::kNone);
  EXPECT_EQ(fs.create_file(dir / "new.txt", h), Failure::kAlreadyExists);
  EXPECT_EQ(fs.remove_file(dir / "new.txt"), Failure::kNone);
  EXPECT_EQ(fs.remove_file(dir / "new.txt"), Failure::kFileNotFound);
  support::write_file(dir / "locked.txt", "r", 0644);  // so the scratch directory can go
}

TEST(WindowsFileSystem, StatusAndCaseBlindLookUps) {
  const support::ScratchDir dir;
  support::write_file(dir / "Game.Zip", "z");
  support::write_file(dir / "ro.txt", "r", 0444);
  WindowsFileSystem fs;
  base::FileStatus status;
  ASSERT_EQ(fs.status(dir / "Game.Zip", status), Failure::kNone);
  EXPECT_EQ(status.kind, base::FileKind::kRegular);
  EXPECT_FALSE(status.read_only);
  EXPECT_FALSE(status.link);
  ASSERT_EQ(fs.status(dir / "ro.txt", status), Failure::kNone);
  EXPECT_TRUE(status.read_only);
  ASSERT_EQ(fs.status(dir.path(), status), Failure::kNone);
  EXPECT_EQ(status.kind, base::FileKind::kDirectory);
  EXPECT_EQ(fs.status(dir / "missing", status), Failure::kFileNotFound);

  std::vector<std::string> matches;
  ASSERT_EQ(fs.names_like(dir.path(), "GAME.ZIP", matches), Failure::kNone);
  EXPECT_EQ(matches, std::vector<std::string>{"Game.Zip"});
  ASSERT_EQ(fs.names_like(dir.path(), "..", matches), Failure::kNone);
  EXPECT_TRUE(matches.empty());

  std::string here;
  ASSERT_EQ(fs.change_directory(dir.path()), Failure::kNone);
  ASSERT_EQ(fs.current_directory(here), Failure::kNone);
  ASSERT_EQ(fs.status("game.zip", status), Failure::kNone);  // the disk itself is case-blind
  EXPECT_EQ(fs.change_directory(dir / "missing"), Failure::kFileNotFound);
  ASSERT_EQ(fs.change_directory(".."), Failure::kNone);
  support::write_file(dir / "ro.txt", "r", 0644);
}

}  // namespace
}  // namespace host::windows
