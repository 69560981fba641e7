#include "host/posix/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/posix/signal_dispositions.h"

namespace host {
namespace {

// What the starting child reads and reports back: it shares Rotulix's
// memory until it has executed the program (CLONE_VM | CLONE_VFORK), so
// the error lands here before Rotulix goes on.
struct ChildStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  int error;
};

// The child's stack: Rotulix is suspended while the child uses it, and one
// command starts at a time. Kept, not mapped afresh for every command.
alignas(64) char g_child_stack[64 * 1024];

// In the child: the dispositions a shell would give the command (a handler
// of Rotulix's must never run here, and what Rotulix ignores for itself is
// not handed on), then no core file at all, then nothing blocked, then the
// program. Left out of AddressSanitizer's checks, which take this stack for
// a stray one.
extern "C" __attribute__((no_sanitize("address"))) int start_child(void* data) {
  ChildStart& start = *static_cast<ChildStart*>(data);
  give_command_dispositions();
  // Every command runs in the archive directory, which is published: a
  // core file there would hold the command's memory. Set here, before the
  // program runs, so that no moment of its start can leave one; the hard
  // limit too, so that nothing it starts can raise it again.
  const struct rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(start.program, start.argv, start.envp);
  start.error = errno;
  ::_exit(127);
}

int start_program(pid_t* pid, const char* path, char* const argv[], char* const envp[]) {
  ChildStart start{path, argv, envp, 0};
  const pid_t child =
      ::clone(start_child, g_child_stack + sizeof g_child_stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  if (child < 0) return errno;
  if (start.error != 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return start.error;
  }
  *pid = child;
  return 0;
}

const SystemCalls kReal = {
    .openat = [](int dir, const char* path, int flags, mode_t mode) { return ::openat(dir, path, flags, mode); },
    .read = ::read,
    .write = ::write,
    .close = ::close,
    .fstat = ::fstat,
    .lseek = ::lseek,
    .ftruncate = ::ftruncate,
    .unlink = ::unlink,
    .chdir = ::chdir,
    .tcsetattr = ::tcsetattr,
    .start_program = start_program,
    .waitpid = ::waitpid,
    .sigwaitinfo = ::sigwaitinfo,
};

SystemCalls g_calls = kReal;

}  // namespace

SystemCalls& system_calls() { return g_calls; }

const SystemCalls& real_system_calls() { return kReal; }

Written write_fully(int fd, const char* data, std::size_t size) {
  Written w;
  while (w.bytes < size) {
    const ssize_t n = g_calls.write(fd, data + w.bytes, size - w.bytes);
    if (n > 0) {
      w.bytes += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      w.error = n < 0 ? errno : 0;
      break;
    }
  }
  return w;
}

void write_all(int fd, std::string_view bytes) { write_fully(fd, bytes.data(), bytes.size()); }

}  // namespace host
