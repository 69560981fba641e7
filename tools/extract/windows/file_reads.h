// Reads and writes at an offset of a file open as a C runtime descriptor,
// which the portable parts pass around: the one thing pread and pwrite do
// on POSIX. Nothing here reads through the descriptor's own position, so
// reads at offsets never disturb one another.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace extract::windows {

// The system handle behind a descriptor (INVALID_HANDLE_VALUE for none).
HANDLE handle_of(int fd);

// Up to `count` bytes at `offset`: how many were read (0 at the end), or
// -1 with errno set.
long long read_some_at(int fd, std::uint64_t offset, void* into, std::size_t count);

// All of `count` bytes at `offset` of `file`; false with errno set.
bool write_all_at(HANDLE file, std::uint64_t offset, const void* from, std::size_t count);

}  // namespace extract::windows
