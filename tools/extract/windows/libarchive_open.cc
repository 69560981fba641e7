// libarchive over an open archive on Windows: every format is read through
// the callbacks that read at offsets, never through the descriptor's own
// position, which our header walks share.
#include "libarchive_open.h"

namespace extract {

int open_whole_archive(struct archive* a, int fd, std::uint64_t size) { return open_archive_window(a, fd, 0, size); }

}  // namespace extract
