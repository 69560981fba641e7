/*
 * Routes system calls through a replaceable table of function pointers, g_calls, which starts as a
 * copy of the constant kReal. write_fully() looks up write there on each pass, so a replaced entry
 * takes effect at once.
 */
#include "host/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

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
    .posix_spawn = ::posix_spawn,
    .waitpid = ::waitpid,
    .pidfd_open = [](pid_t pid, unsigned flags) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, flags)); },
    .ppoll = ::ppoll,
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
      // A write that returns 0 sets no errno, so error is 0 and only bytes < size tells the caller
      // that data is left over.
      w.error = n < 0 ? errno : 0;
      break;
    }
  }
  return w;
}

// The Written result is dropped, so a caller that must notice a short write needs write_fully().
void write_all(int fd, std::string_view bytes) { write_fully(fd, bytes.data(), bytes.size()); }

}  // namespace host
