// The archive as a packaged reader is to see it: the file itself when the
// archive starts at its first byte; else a copy of its bytes from where it
// starts, so that a reader looking for the archive in a self-extractor can
// never take one that its program holds. The copy is a memory file that
// holds only what a reader needs: it ends with the member wanted, and the
// data of members no reader needs stay holes, so that a huge upload costs
// no memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace extract {

struct ByteRange {
  std::uint64_t from = 0;  // offsets in the archive file, `to` past the end
  std::uint64_t to = 0;
};

// The most a copy may hold.
inline constexpr std::uint64_t kViewCap = std::uint64_t{48} << 20;

class ArchiveView {
 public:
  // The bytes of `fd` from `offset` to `end`, the `holes` (in order, inside
  // that span) left as zeros, and `tail` after them.
  ArchiveView(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes = {},
              std::string_view tail = {});
  ~ArchiveView();
  ArchiveView(const ArchiveView&) = delete;
  ArchiveView& operator=(const ArchiveView&) = delete;
  int fd() const { return copy_ >= 0 ? copy_ : fd_; }
  bool ok() const { return fd() >= 0; }
  // Why there is no view, when there is none.
  const std::string& error() const { return error_; }

 private:
  // The host's copy of the bytes from `offset` to `end` (the holes left as
  // zeros, the tail after them) in `copy_`, which stays -1 when it fails.
  bool make_copy(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes,
                 std::string_view tail);
  // The bytes from `offset` to `end` but the holes, each span by `copy`.
  bool copy_kept(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes);
  // The bytes of `fd` from `from` to `to`, at `at` of the copy.
  bool copy(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t at);
  int fd_;
  int copy_ = -1;
  std::string error_;
};

}  // namespace extract
