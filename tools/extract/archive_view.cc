/*
 * Lends out the caller's descriptor when the archive starts at byte 0, else checks the size
 * without holes against the cap before make_copy, which calls back copy_kept to fill the spans.
 */
#include "archive_view.h"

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
  if (!make_copy(fd, offset, end, holes, tail)) error_ = "cannot read the archive";
}

bool ArchiveView::copy_kept(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes) {
  std::uint64_t at = offset;
  bool whole = true;
  for (const ByteRange& h : holes) {
    // With offset 100 and a hole from 150 to 180, the spans land at 0 and 80.
    whole = whole && copy(fd, at, h.from, at - offset);
    at = h.to;
  }
  return whole && copy(fd, at, end, at - offset);
}

}  // namespace extract
