/*
 * Makes one positioned read, repeated only while a signal interrupts it; a short count is returned
 * as it is.
 */
#include "read_at.h"

#include <unistd.h>

#include <cerrno>

namespace extract {

long long read_some_at(int fd, std::uint64_t offset, void* into, std::size_t count) {
  for (;;) {
    const ssize_t n = ::pread(fd, into, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace extract
