// The headers of an ARJ archive, read without unpacking anything: the main
// header, then one local header per entry, each with its CRC32 checked. Every
// length is checked against the header and the file, so a damaged or lying
// archive ends the reading with an error instead of a hang or a wild read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"

namespace extract {

struct ArjEntry {
  long number = 0;              // 1-based place in the archive, as arj's "-#" counts
  std::string name;             // the stored name, its bytes unchanged
  std::uint8_t file_type = 0;   // 0 binary, 1 text, 3 folder, 4 label, 5 chapter, 6 link/device
  // arj flags: 0x01 garbled, 0x04 continues in the next volume, 0x08
  // continued from the previous volume.
  std::uint8_t flags = 0;
  std::uint8_t method = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t original_size = 0;
  std::uint32_t crc = 0;        // CRC32 of the original bytes
  std::uint64_t data_offset = 0;  // where its packed bytes begin

  bool regular() const { return file_type == 0 || file_type == 1; }
  bool garbled() const { return (flags & 0x01) != 0; }
  bool continued_in() const { return (flags & 0x04) != 0; }
  bool continued_from() const { return (flags & 0x08) != 0; }
};

inline constexpr std::size_t kArjMaxBasicHeader = 2600;

// Fills `entries` in archive order, reading from the main header at
// `offset`. Returns false with a short reason when the bytes are not an ARJ
// archive or a header is damaged or truncated; the entries read before the
// damage are kept.
bool read_arj_headers(const ByteSource& source, std::uint64_t offset, std::vector<ArjEntry>& entries,
                      std::string& error);

// Whether a sound ARJ main header (its CRC right, file type 2) stands at `offset`.
bool arj_main_header_at(const ByteSource& source, std::uint64_t offset);

}  // namespace extract
