// A zip member's data read in this process, straight from the archive's
// bytes: a stored member as it stands, a deflated one through zlib's raw
// inflate. What it gives is checked against the member's headers by
// read_in_order, as every reader's output is.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "readers.h"

namespace extract {

enum class ZipData {
  kStored,    // method 0
  kDeflated,  // method 8
};

// The reader of the `packed_size` bytes that begin at `data_offset` in
// `source`. The source must outlive the reader.
Reader inflate_reader(const ByteSource& source, std::uint64_t data_offset, std::uint64_t packed_size, ZipData kind);

}  // namespace extract
