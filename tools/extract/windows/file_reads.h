// Reads and writes at an offset of a file open as a C runtime descriptor,
// which the portable parts pass around: the one thing pread and pwrite do
// on POSIX. Nothing here goes through the descriptor's own position, so
// reads at offsets never disturb one another. The read is the portable
// read_some_at of read_at.h, defined in file_reads.cc.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace extract::windows {

// The system handle behind a descriptor (INVALID_HANDLE_VALUE for none).
HANDLE handle_of(int fd);

// All of `count` bytes at `offset` of `file`; false with errno set.
bool write_all_at(HANDLE file, std::uint64_t offset, const void* from, std::size_t count);

}  // namespace extract::windows
