// The console's standard streams through the system-call seam: a read or
// write interrupted by a signal (EINTR) is made again, and a short count is
// followed by the rest, so that no byte typed or shown is lost.
#include "host/posix/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "host/posix/tty_streams.h"
#include "support/system_call_faults.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host {
namespace {

using support::SystemCall;

// One of the process's standard descriptors replaced for a scope.
class Redirected {
 public:
  Redirected(int fd, int with) : fd_(fd), saved_(::dup(fd)) { ::dup2(with, fd); }
  ~Redirected() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

 private:
  int fd_, saved_;
};

TEST(ConsoleStreamsSeam, InterruptedReadsAreMadeAgain) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ASSERT_EQ(::write(pipe_fds[1], "ab", 2), 2);
  ::close(pipe_fds[1]);
  std::string got;
  {
    Redirected input(0, pipe_fds[0]);
    support::SystemCallFaults faults;
    faults.fail(SystemCall::kRead, EINTR, 2);
    TtyStreams streams;
    for (int byte; (byte = streams.read_input_byte()) >= 0;) got.push_back(static_cast<char>(byte));
    EXPECT_EQ(faults.calls(SystemCall::kRead), 5);
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(got, "ab");
}

TEST(ConsoleStreamsSeam, InterruptedAndShortWritesLoseNoByte) {
  support::TempDir dir;
  const int out = ::open("out.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  const std::string text = "Ruta ficheros comprimidos [unidad:\\ruta]: ";
  {
    Redirected output(1, out);
    support::SystemCallFaults faults;
    faults.fail(SystemCall::kWrite, EINTR, 3, 1);
    faults.short_writes(5);
    TtyStreams streams;
    streams.write_output(text);
  }
  ::close(out);
  EXPECT_EQ(support::read_file("out.bin"), text);
}

}  // namespace
}  // namespace host
