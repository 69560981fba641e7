// RAR members (the 4.x format of RAR 1.5 to 4, and RAR 5). Our own walk of
// the headers chooses the member and judges it: encrypted, split or linking
// members are refused; a stored member is read straight from the archive; a
// compressed one is decoded by libarchive where libarchive can (RAR 2.9
// compression, RAR 5), else by unar (RAR 1.5 and 2.0 compression, solid
// archives after their first member, headers with old comment blocks).
// Whoever read it, the bytes are checked against the header's CRC32 or
// BLAKE2sp hash and size.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"
#include "formats.h"
#include "outcome.h"

namespace extract {

// RAR 4.x or RAR 5 when a RAR signature with a sound main header stands at `offset`.
ArchiveFormat probe_rar(const ByteSource& source, std::uint64_t offset);

// `offset`: where the archive's signature stands in `fd`, which `source` reads.
Outcome extract_rar(int fd, const ByteSource& source, std::uint64_t offset, const std::string& wanted);

}  // namespace extract
