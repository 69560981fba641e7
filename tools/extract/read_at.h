// Reading an open archive file at an offset, never through the
// descriptor's own position, so that reads at offsets never disturb one
// another: pread on POSIX, an overlapped ReadFile on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace extract {

// Up to `count` bytes at `offset` of `fd`: how many were read (0 at the
// end), or -1 with errno set. An interrupted read is retried.
long long read_some_at(int fd, std::uint64_t offset, void* into, std::size_t count);

}  // namespace extract
