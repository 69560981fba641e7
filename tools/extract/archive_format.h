// Which archive a file is, from its own signature: at its start, or where
// the program of a self-extracting archive ends. A signature found further
// inside belongs to something the archive holds (a stored zip in a RAR, say)
// and never decides the format.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "formats.h"

namespace extract {

struct ArchiveStart {
  ArchiveFormat format = ArchiveFormat::kUnknown;
  std::uint64_t offset = 0;  // where the archive's signature stands
};

ArchiveStart find_archive_start(const ByteSource& source);

// Where the program of an executable (an "MZ" file) ends: after its DOS
// image, or after the sections of a Windows (PE) program. 0 when the bytes
// are no executable.
std::uint64_t executable_end(const ByteSource& source);

}  // namespace extract
