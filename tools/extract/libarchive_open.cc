/*
 * libarchive reads a descriptor from its current position, hence the rewind before opening.
 */
#include "libarchive_open.h"

#include <archive.h>
#include <unistd.h>

namespace extract {

int open_whole_archive(struct archive* a, int fd, std::uint64_t) {
  ::lseek(fd, 0, SEEK_SET);
  return archive_read_open_fd(a, fd, 65536);
}

}  // namespace extract
