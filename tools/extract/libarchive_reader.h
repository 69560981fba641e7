// libarchive set up to read one format from an open archive file: zip over
// the whole file (a zip is found from its end), or RAR over the bytes from
// where our own walk found the archive's signature, so that libarchive sees
// that archive and nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct archive;

namespace extract {

struct ArchiveFree {
  void operator()(struct archive* a) const;
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

enum class LibarchiveFormat {
  kZip,           // the central directory when there is one, else the local headers
  kZipStreaming,  // the local headers only, from the start
  kRar,           // RAR 4.x and RAR 5
};

// Null with `error` set when libarchive does not take the archive.
ArchivePtr open_libarchive(int fd, std::uint64_t offset, std::uint64_t size, LibarchiveFormat format,
                           std::string& error);

// libarchive's last error text, or `fallback`.
std::string libarchive_error(struct archive* a, const char* fallback);

}  // namespace extract
