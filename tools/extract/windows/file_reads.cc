/*
 * Each call carries its own offset in an OVERLAPPED. A write loops until every byte is out, while
 * a read makes one call and may return fewer bytes than asked, so a caller that needs them all
 * must loop.
 */
#include "windows/file_reads.h"

#include <io.h>

#include <algorithm>
#include <cerrno>

#include "read_at.h"
#include "windows/system_errors.h"

namespace extract::windows {

namespace {

// Offset 0x100000002 becomes Offset 2 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

// Applied before the cast to DWORD, which would turn a count of 4 GiB into 0.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

}  // namespace

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool write_all_at(HANDLE file, std::uint64_t offset, const void* from, std::size_t count) {
  const auto* bytes = static_cast<const char*>(from);
  while (count > 0) {
    OVERLAPPED o = at(offset);
    DWORD put = 0;
    // A write that puts nothing counts as failure, or the loop would never end.
    if (WriteFile(file, bytes, static_cast<DWORD>(std::min(count, kMostAtOnce)), &put, &o) == 0 || put == 0) {
      set_errno_from_last_error();
      return false;
    }
    bytes += put;
    offset += put;
    count -= put;
  }
  return true;
}

}  // namespace extract::windows

namespace extract {

long long read_some_at(int fd, std::uint64_t offset, void* into, std::size_t count) {
  const HANDLE file = windows::handle_of(fd);
  if (file == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED o = windows::at(offset);
  DWORD got = 0;
  if (ReadFile(file, into, static_cast<DWORD>(std::min(count, windows::kMostAtOnce)), &got, &o) == 0) {
    // With an OVERLAPPED, reading at the end of a file fails with this error; callers get 0, as
    // from pread.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    windows::set_errno_from_last_error();
    return -1;
  }
  return static_cast<long long>(got);
}

}  // namespace extract
