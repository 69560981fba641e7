#include "archive_view.h"

#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace extract {

ArchiveView::ArchiveView(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes,
                         std::string_view tail)
    : fd_(fd) {
  if (offset == 0) return;
  fd_ = -1;
  std::uint64_t kept = end - offset;
  for (const ByteRange& h : holes) kept -= h.to - h.from;
  if (kept > kViewCap) {
    error_ = "the archive stands behind a self-extractor's program, and what a reader needs of it is more than " +
             std::to_string(kViewCap >> 20) + " MiB";
    return;
  }
  copy_ = ::memfd_create("archive", MFD_CLOEXEC);
  const auto size = static_cast<off_t>(end - offset + tail.size());
  if (copy_ < 0 || ::ftruncate(copy_, size) != 0) {
    error_ = "cannot read the archive";
    if (copy_ >= 0) ::close(copy_);
    copy_ = -1;
    return;
  }
  std::uint64_t at = offset;
  bool whole = true;
  for (const ByteRange& h : holes) {
    whole = whole && copy(fd, at, h.from, at - offset);
    at = h.to;
  }
  whole = whole && copy(fd, at, end, at - offset);
  if (whole && !tail.empty()) {
    whole = ::pwrite(copy_, tail.data(), tail.size(), static_cast<off_t>(end - offset)) ==
            static_cast<ssize_t>(tail.size());
  }
  if (!whole) {
    error_ = "cannot read the archive";
    ::close(copy_);
    copy_ = -1;
  }
}

bool ArchiveView::copy(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t at) {
  if (::lseek(copy_, static_cast<off_t>(at), SEEK_SET) < 0) return false;
  auto pos = static_cast<off_t>(from);
  for (std::uint64_t left = to - from; left > 0;) {
    const ssize_t n = ::sendfile(copy_, fd, &pos, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    left -= static_cast<std::uint64_t>(n);
  }
  return true;
}

ArchiveView::~ArchiveView() {
  if (copy_ >= 0) ::close(copy_);
}

}  // namespace extract
