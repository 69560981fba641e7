// ARJ members: the entry is chosen from the archive's own headers; Debian's
// arj prints it, chosen by its number, to a pipe of ours, and when arj gives
// up (an archive cut short) or is missing, 7zz tries. What either gives is
// checked against the header's size and CRC32.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"
#include "formats.h"
#include "outcome.h"

namespace extract {

// An ARJ archive when a sound main header stands at `offset`.
ArchiveFormat probe_arj(const ByteSource& source, std::uint64_t offset);

// `offset`: where the archive's main header stands in `fd`, which `source` reads.
Outcome extract_arj(int fd, const ByteSource& source, std::uint64_t offset, const std::string& wanted);

}  // namespace extract
