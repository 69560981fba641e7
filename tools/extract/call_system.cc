#include "call_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "call.h"

namespace extract {

void set_up_process() {
  // A write refused for size is an ordinary write failure, not the end of
  // the process with a file half made; and a crash leaves no core file in
  // the sysop's archive directory (the programs started inherit both).
  ::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // Member times are never used, yet the reader turns each one into a time_t
  // through mktime, which looks at /etc/localtime again for every member
  // unless the zone is fixed: two system calls a member saved.
  ::setenv("TZ", "UTC0", 1);
}

// The archive opened for reading: a regular file, or -1 with `err` set.
int open_archive(const std::string& path, struct stat& st, int& err) {
  // O_NONBLOCK: a FIFO under the archive's name must not hang the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  err = errno;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
    err = EINVAL;
  }
  // Of the flags F_SETFL sets, the open asked for O_NONBLOCK alone.
  if (fd >= 0) ::fcntl(fd, F_SETFL, 0);
  return fd;
}

}  // namespace extract
