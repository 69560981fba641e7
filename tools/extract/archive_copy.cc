// The copy of an archive behind a self-extractor's program, on POSIX: a
// memory file, sparse, its kept spans filled by sendfile.
#include "archive_view.h"

#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace extract {

bool ArchiveView::make_copy(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes,
                            std::string_view tail) {
  copy_ = ::memfd_create("archive", MFD_CLOEXEC);
  const auto size = static_cast<off_t>(end - offset + tail.size());
  // Setting the full length first makes the holes, which nothing writes, read as zeros and take no
  // memory.
  if (copy_ < 0 || ::ftruncate(copy_, size) != 0) {
    if (copy_ >= 0) ::close(copy_);
    copy_ = -1;
    return false;
  }
  bool whole = copy_kept(fd, offset, end, holes);
  if (whole && !tail.empty()) {
    // The tail goes right after the last archive byte; a short write fails the whole copy.
    whole = ::pwrite(copy_, tail.data(), tail.size(), static_cast<off_t>(end - offset)) ==
            static_cast<ssize_t>(tail.size());
  }
  if (!whole) {
    ::close(copy_);
    copy_ = -1;
  }
  return whole;
}

bool ArchiveView::copy(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t at) {
  // sendfile writes at the copy's own file position, set here, but reads from pos, so the position
  // of fd is left alone.
  if (::lseek(copy_, static_cast<off_t>(at), SEEK_SET) < 0) return false;
  auto pos = static_cast<off_t>(from);
  for (std::uint64_t left = to - from; left > 0;) {
    const ssize_t n = ::sendfile(copy_, fd, &pos, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before `to`; without this exit the loop would never finish.
    if (n <= 0) return false;
    left -= static_cast<std::uint64_t>(n);
  }
  return true;
}

ArchiveView::~ArchiveView() {
  // Only the copy is closed here; fd_ stays the caller's.
  if (copy_ >= 0) ::close(copy_);
}

}  // namespace extract
