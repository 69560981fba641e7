#include "support/system_call_faults.h"

#include <errno.h>

#include <algorithm>
#include <stdexcept>

namespace support {
namespace {

SystemCallFaults* g_active = nullptr;
const host::SystemCalls& real() { return host::real_system_calls(); }

// -1 with errno set when the call is to fail.
bool failing(SystemCall call, int fd = -1) {
  const int error = g_active->injected(call, fd);
  if (error == 0) return false;
  errno = error;
  return true;
}

const host::SystemCalls kStandIns = {
    .openat = [](int dir, const char* path, int flags, mode_t mode) {
      return failing(SystemCall::kOpen) ? -1 : real().openat(dir, path, flags, mode);
    },
    .read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
      return failing(SystemCall::kRead, fd) ? -1 : real().read(fd, buffer, size);
    },
    .write = [](int fd, const void* buffer, std::size_t size) -> ssize_t {
      if (failing(SystemCall::kWrite, fd)) return -1;
      // Calls on other descriptors escape the size limits as well as the injected errors.
      if (!g_active->watched(fd)) return real().write(fd, buffer, size);
      const std::size_t n = g_active->writable(size);
      // A write of zero bytes is not a full disk, so it still goes to the real call.
      if (n == 0 && size > 0) {
        errno = ENOSPC;
        return -1;
      }
      const ssize_t done = real().write(fd, buffer, n);
      // Room shrinks by what was really stored, not by what was asked.
      if (done > 0) g_active->wrote(static_cast<std::size_t>(done));
      return done;
    },
    .close = [](int fd) {
      // The descriptor goes whatever the answer, as with the real call.
      const int r = real().close(fd);
      return failing(SystemCall::kClose, fd) ? -1 : r;
    },
    .fstat = [](int fd, struct stat* out) { return failing(SystemCall::kFstat, fd) ? -1 : real().fstat(fd, out); },
    .lseek = [](int fd, off_t offset, int whence) -> off_t {
      return failing(SystemCall::kLseek, fd) ? -1 : real().lseek(fd, offset, whence);
    },
    .ftruncate = [](int fd, off_t length) {
      return failing(SystemCall::kFtruncate, fd) ? -1 : real().ftruncate(fd, length);
    },
    .unlink = [](const char* path) { return failing(SystemCall::kUnlink) ? -1 : real().unlink(path); },
    .chdir = [](const char* path) { return failing(SystemCall::kChdir) ? -1 : real().chdir(path); },
    .tcsetattr = [](int fd, int when, const termios* modes) {
      return failing(SystemCall::kTcsetattr, fd) ? -1 : real().tcsetattr(fd, when, modes);
    },
    .start_program = [](pid_t* pid, const char* path, char* const argv[], char* const envp[]) {
      // This call returns its error number directly instead of -1 with errno.
      if (const int error = g_active->injected(SystemCall::kSpawn, -1)) return error;
      return real().start_program(pid, path, argv, envp);
    },
    .waitpid = [](pid_t pid, int* status, int options) -> pid_t {
      return failing(SystemCall::kWaitpid) ? -1 : real().waitpid(pid, status, options);
    },
    .sigwaitinfo = [](const sigset_t* set, siginfo_t* info) {
      return failing(SystemCall::kSigwaitinfo) ? -1 : real().sigwaitinfo(set, info);
    },
};

}  // namespace

SystemCallFaults::SystemCallFaults() : saved_(host::system_calls()) {
  // Throwing here skips the destructor, so the object already active keeps its table and pointer.
  if (g_active != nullptr) throw std::logic_error("one SystemCallFaults at a time");
  g_active = this;
  host::system_calls() = kStandIns;
}

SystemCallFaults::~SystemCallFaults() {
  host::system_calls() = saved_;
  g_active = nullptr;
}

void SystemCallFaults::fail(SystemCall call, int error, int times, int from) {
  // Turns a relative start into an absolute call number: after 3 calls, from 1 and times 2 fail
  // calls 4 and 5, counted from zero. A later fail() for the same call replaces this one.
  faults_[call] = Fault{error, times, calls(call) + from};
}

int SystemCallFaults::calls(SystemCall call) const {
  const auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second;
}

// Calls that take no descriptor arrive as -1 and are counted whatever only_on() chose.
bool SystemCallFaults::watched(int fd) const { return only_fd_ < 0 || fd < 0 || fd == only_fd_; }

int SystemCallFaults::injected(SystemCall call, int fd) {
  if (!watched(fd)) return 0;
  // Counted before any fault is looked up, so failed calls advance the number too.
  const int number = calls_[call]++;
  const auto it = faults_.find(call);
  if (it == faults_.end()) return 0;
  const Fault& f = it->second;
  if (number < f.from || (f.times >= 0 && number >= f.from + f.times)) return 0;
  return f.error;
}

std::size_t SystemCallFaults::writable(std::size_t size) {
  // With 100 bytes asked, 60 of room and short writes of 16, the result is 16; with 10 of room it
  // is 10. A short-write limit of 0 means none.
  std::size_t n = std::min(size, room_);
  if (short_writes_ > 0) n = std::min(n, short_writes_);
  return n;
}

void SystemCallFaults::wrote(std::size_t bytes) {
  // The largest value means unlimited and is never reduced. The min stops the unsigned count from
  // wrapping below zero.
  if (room_ != static_cast<std::size_t>(-1)) room_ -= std::min(room_, bytes);
}

}  // namespace support
