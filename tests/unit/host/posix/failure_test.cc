// What each errno that the system can answer becomes, operation by
// operation, as the error tables give it: checked through the real
// operations of the file module, with the system call made to fail at the
// seam, so that a wrong row of the errno translation or of any operation's
// table shows here.
#include "host/posix/failure.h"

#include <errno.h>
#include <string.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/machine.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_processes.h"
#include "host/posix/shell_commands.h"
#include "support/raised_code.h"
#include "support/recording_console_link.h"
#include "support/scratch_dir.h"
#include "support/system_call_faults.h"
#include "support/test_files.h"

namespace host {
namespace {

using base::ErrorCode;
using support::SystemCall;

// Not checked: the system never gives this answer to this call (a read
// does not run out of disk, nothing but a write passes the size limit).
constexpr ErrorCode kNeverAnswered = 0xFFFF;

// The code each operation raises when its system call answers the errno.
struct Row {
  int error;
  ErrorCode change_directory, open_read, open_append, create, read, write, remove, run;
};

// Kinds: ENOENT no such file; ENOTDIR a directory of the path missing;
// EACCES, EPERM access refused; EAGAIN, EBUSY, ETXTBSY held by another
// program (a sharing or lock violation); ENOMEM no memory; EMLINK no
// directory entry to be had; ENOSPC, EDQUOT the disk full, and so EFBIG,
// a write past the file-size limit; the device
// errors: EROFS write-protected, ENXIO and ENODEV no such unit, ENOMEDIUM
// not ready, EMEDIUMTYPE a medium not recognised, EIO a transfer that
// failed; EINVAL any other failure.
const Row kRows[] = {
    //          CD  read append create read write delete run
    {ENOENT,      76, 53, 53, 53, 75, 75, 53, 5},
    {ENOTDIR,     76, 76, 76, 76, 75, 75, 53, 5},
    {EACCES,      75, 75, 75, 75, 75, 75, 75, 5},
    {EPERM,       75, 75, 75, 75, 75, 75, 75, 5},
    {EAGAIN,      70, 70, 70, 70, 70, 70, 70, 5},
    {EBUSY,       70, 70, 70, 70, 70, 70, 70, 5},
    {ETXTBSY,     70, 70, 70, 70, 70, 70, 70, 5},
    {ENOMEM,      76, 53, 75, 75, 75, 75, 53, 7},
    {EMLINK,      76, 53, 75, 67, 75, 75, 53, 5},
    {ENOSPC,      76, 53, 75, 67, kNeverAnswered, 61, 53, 5},
    {EDQUOT,      76, 53, 75, 67, kNeverAnswered, 61, 53, 5},
    {EFBIG,       kNeverAnswered, kNeverAnswered, kNeverAnswered, kNeverAnswered, kNeverAnswered, 61,
                  kNeverAnswered, kNeverAnswered},
    {EROFS,       70, 70, 70, 70, 70, 70, 70, 5},
    {ENXIO,       68, 68, 68, 68, 68, 68, 68, 5},
    {ENODEV,      68, 68, 68, 68, 68, 68, 68, 5},
    {ENOMEDIUM,   71, 71, 71, 71, 71, 71, 71, 5},
    {EMEDIUMTYPE, 72, 72, 72, 72, 72, 72, 72, 5},
    {EIO,         57, 57, 57, 57, 57, 57, 57, 5},
    {EINVAL,      76, 53, 75, 75, 75, 75, 53, 5},
};

class ErrnoToCode : public testing::Test {
 protected:
  ErrnoToCode() {
    support::write_file("file.txt", "line\r\n");
    std::filesystem::create_directory("dir");
  }

  // The code that op raises while `call` answers `error` from its
  // (from+1)-th call on.
  ErrorCode raised(SystemCall call, int error, const std::function<void()>& op, int from = 0) {
    ErrorCode code;
    {
      support::SystemCallFaults faults;
      faults.fail(call, error, -1, from);
      code = support::code_of(op);
    }
    files.table.close_all_files();
    return code;
  }

  support::TempDir dir;
  PosixFileSystem fs;
  PosixProcesses processes;
  host::ShellCommands shell{processes};
  support::RecordingConsoleLink console;
  base::Machine files{fs, shell, console};
};

TEST_F(ErrnoToCode, EachOperationRaisesTheCodeOfItsTable) {
  using base::FileMode;
  const auto check = [&](ErrorCode want, SystemCall call, int error, const char* operation,
                         const std::function<void()>& op, int from = 0) {
    if (want != kNeverAnswered) {
      EXPECT_EQ(raised(call, error, op, from), want) << operation;
    }
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(::strerrorname_np(r.error));
    check(r.change_directory, SystemCall::kChdir, r.error, "ChangeDirectory",
          [&] { files.directories.change_directory("dir"); });
    check(r.open_read, SystemCall::kOpen, r.error, "OpenFile for reading",
          [&] { files.table.open_file("file.txt", 1, FileMode::kRead); });
    check(r.open_append, SystemCall::kOpen, r.error, "OpenFile for appending",
          [&] { files.table.open_file("file.txt", 3, FileMode::kAppend); });
    // The opening finds no file (the real answer), then the creation fails.
    check(r.create, SystemCall::kOpen, r.error, "OpenFile creating the file",
          [&] { files.table.open_file("new.txt", 3, FileMode::kAppend); }, 1);
    files.table.open_file("file.txt", 1, FileMode::kRead);
    check(r.read, SystemCall::kRead, r.error, "ReadLine", [&] { files.table.read_line(1); });
    files.table.open_file("out.txt", 3, FileMode::kAppend);
    check(r.write, SystemCall::kWrite, r.error, "WriteLine", [&] { files.table.write_line(3, "text"); });
    check(r.remove, SystemCall::kUnlink, r.error, "DeleteFile", [&] { files.directories.delete_file("file.txt"); });
    check(r.run, SystemCall::kSpawn, r.error, "RunCommand", [&] { files.commands.run_command("true"); });
    files.table.close_all_files();
    EXPECT_EQ(support::read_file("file.txt"), "line\r\n");
    EXPECT_FALSE(support::exists("new.txt"));
  }
}

}  // namespace
}  // namespace host
