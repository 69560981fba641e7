// How an archive file is handed to libarchive, the one part of opening it
// that differs by host. Both return libarchive's status of the open.
#pragma once

#include <cstdint>

struct archive;

namespace extract {

// The bytes of `fd` from `base` to `size`, through read, seek and skip
// callbacks that read at offsets (defined in libarchive_reader.cc).
int open_archive_window(struct archive* a, int fd, std::uint64_t base, std::uint64_t size);

// The whole file from its start: on POSIX the descriptor itself, rewound;
// on Windows open_archive_window from offset 0, since libarchive's own
// descriptor reads would move the position our header walks share.
int open_whole_archive(struct archive* a, int fd, std::uint64_t size);

}  // namespace extract
