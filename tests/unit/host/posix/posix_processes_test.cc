// Waiting for an outside command, driven through the system-call seam: the
// wait takes the command's end from a signal it waits for, with every
// signal it is about blocked from before the start to after the reaping, so
// a wait interrupted by a signal is made again, a start that fails says
// why, and an end signal from outside still reaches the command.
#include "host/posix/posix_processes.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/posix/end_signals.h"
#include "host/posix/posix_file_system.h"
#include "support/system_call_faults.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host {
namespace {

using support::SystemCall;

base::CommandEnd run_shell(const std::string& line) {
  PosixProcesses processes;
  return processes.run_and_wait({"/bin/sh", "-c", line}, {"PATH=/usr/bin:/bin"});
}

// No child is left to reap: the command was waited for.
bool no_child_left() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(PosixProcessesSeam, InterruptedWaitsAreMadeAgain) {
  support::TempDir dir;
  support::SystemCallFaults faults;
  faults.fail(SystemCall::kSigwaitinfo, EINTR, 2);
  faults.fail(SystemCall::kWaitpid, EINTR);
  const base::CommandEnd end = run_shell("sleep 0.1; echo done > ended");
  EXPECT_EQ(end.start_failure, base::Failure::kNone);
  EXPECT_EQ(end.end_signal, 0);
  EXPECT_FALSE(end.interrupted);
  EXPECT_EQ(support::read_file("ended"), "done\n");
  EXPECT_TRUE(no_child_left());
  EXPECT_GE(faults.calls(SystemCall::kSigwaitinfo), 3);
  EXPECT_GE(faults.calls(SystemCall::kWaitpid), 2);
}

TEST(PosixProcessesSeam, StartFailuresAreReportedByTheirKind) {
  support::SystemCallFaults faults;
  const struct { int error; base::Failure want; } kCases[] = {
      {ENOMEM, base::Failure::kNotEnoughMemory}, {ENOENT, base::Failure::kFileNotFound},
      {EACCES, base::Failure::kAccessDenied},    {E2BIG, base::Failure::kOther},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    faults.fail(SystemCall::kSpawn, c.error);
    EXPECT_EQ(run_shell("exit 0").start_failure, c.want);
  }
  EXPECT_TRUE(no_child_left());
}

// The real start says why an exec failed, as the seam's stand-in does.
TEST(PosixProcessesSeam, AProgramThatCannotBeExecutedIsAStartFailure) {
  support::TempDir dir;
  support::write_file(dir.file("not-executable"), "#!/bin/sh\n", 0644);
  PosixProcesses processes;
  EXPECT_EQ(processes.run_and_wait({dir.file("missing")}, {}).start_failure, base::Failure::kFileNotFound);
  EXPECT_EQ(processes.run_and_wait({dir.file("not-executable")}, {}).start_failure, base::Failure::kAccessDenied);
  EXPECT_TRUE(no_child_left());
}

TEST(PosixProcessesSeam, AnEndSignalDuringTheWaitReachesTheCommand) {
  support::TempDir dir;
  // In a child of its own: the end signal it records stays with it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    install_end_signal_handlers();
    support::SystemCallFaults faults;
    faults.fail(SystemCall::kSigwaitinfo, EINTR, 1);
    // The command tells Rotulix to end and waits until it is told in turn.
    const base::CommandEnd end =
        run_shell("trap 'echo TERM > told; exit 0' TERM; kill -TERM $PPID; while :; do sleep 0.05; done");
    ::_exit(end.end_signal == SIGTERM && no_child_left() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(support::read_file("told"), "TERM\n");
}

// After a change of directory, file names and the commands started directly
// are in the new one, whether the directory's name is asked of the kernel
// every time or kept by the file system that made the change.
TEST(PosixProcesses, ACommandAfterAChangeOfDirectoryRunsInTheNewOne) {
  support::TempDir dir;
  ASSERT_EQ(::mkdir("one", 0755), 0);
  ASSERT_EQ(::mkdir("two", 0755), 0);
  const std::string one = dir.file("one"), two = dir.file("two");
  for (const DirectoryChanges changes : {DirectoryChanges::kByAnyone, DirectoryChanges::kOnlyHere}) {
    SCOPED_TRACE(changes == DirectoryChanges::kOnlyHere ? "kept" : "asked");
    support::CurrentDirectory back(dir.path());
    PosixFileSystem fs(changes);
    PosixProcesses processes;
    if (changes == DirectoryChanges::kOnlyHere) processes.take_directory_from(fs);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "PWD=" + dir.path()};
    const std::vector<std::string> line = {"/bin/sh", "-c", "echo \"$PWD\" > here; pwd -P >> here"};
    for (const std::string& to : {one, two}) {
      ASSERT_EQ(fs.change_directory(to), base::Failure::kNone);
      std::string name;
      ASSERT_EQ(fs.current_directory(name), base::Failure::kNone);
      EXPECT_EQ(name, to);
      ASSERT_EQ(processes.run_simple_command(line, env).status, 0);
      EXPECT_EQ(support::read_file(to + "/here"), to + "\n" + to + "\n");
    }
  }
}

}  // namespace
}  // namespace host
