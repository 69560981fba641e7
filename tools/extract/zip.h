// Zip members through libarchive. The methods it does not decode go to
// Info-ZIP unzip, and to 7zz when unzip gives up (an archive cut short);
// PKZIP's reduce, which no reader here decodes, is refused by name. Their
// output is checked against our own reading of the zip's headers.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"
#include "formats.h"
#include "outcome.h"

namespace extract {

// Whether a zip archive begins at `offset`: a local header, the end record
// of an empty archive, or a split marker.
ArchiveFormat probe_zip(const ByteSource& source, std::uint64_t offset);

// `start`: where the archive's first signature stands in `fd`, which
// `source` reads.
Outcome extract_zip(int fd, const ByteSource& source, std::uint64_t start, const std::string& wanted);

}  // namespace extract
