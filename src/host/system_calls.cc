#include "host/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

const SystemCalls kReal = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .read = ::read,
    .write = ::write,
    .close = ::close,
    .fstat = ::fstat,
    .lseek = ::lseek,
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

}  // namespace host
