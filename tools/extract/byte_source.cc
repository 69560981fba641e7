/*
 * Serves bounds-checked reads from a string or a file descriptor, the latter through a whole-file
 * copy when the file is small.
 */
#include "byte_source.h"

#include <cstring>

#include "read_at.h"

namespace extract {

bool StringSource::read_at(std::uint64_t offset, void* into, std::size_t count) const {
  // Written as a subtraction because offset + count could wrap.
  if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
  std::memcpy(into, bytes_.data() + offset, count);
  return true;
}

bool FdSource::read_at(std::uint64_t offset, void* into, std::size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (size_ <= kWholeReadBytes && !whole_tried_) {
    // Set before the read, so a failed one is not tried again; whole_ then stays empty and reads
    // go to the file.
    whole_tried_ = true;
    whole_.resize(static_cast<std::size_t>(size_));
    if (!read_file_at(0, whole_.data(), whole_.size())) whole_.clear();
  }
  if (!whole_.empty()) {
    std::memcpy(into, whole_.data() + offset, count);
    return true;
  }
  return read_file_at(offset, static_cast<char*>(into), count);
}

bool FdSource::read_file_at(std::uint64_t offset, char* out, std::size_t count) const {
  while (count > 0) {
    const long long n = read_some_at(fd_, offset, out, count);
    // Zero means the file ended early, a failure like an error.
    if (n <= 0) return false;
    out += n;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace extract
