// The file headers of a RAR archive (4.x or 5), walked without unpacking:
// libarchive does not check the CRC of a stored RAR member, so the CRC that
// each file header carries is read here and compared with the bytes read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "byte_source.h"

namespace extract {

struct RarFileCrc {
  std::optional<std::uint32_t> crc;  // absent when a RAR 5 header carries none
};

// One element per file header, in archive order (the order in which
// libarchive gives the entries). Returns false when the headers cannot be
// walked to the end; the elements read so far are kept.
bool read_rar_file_crcs(const ByteSource& source, std::vector<RarFileCrc>& files);

}  // namespace extract
