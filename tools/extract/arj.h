// ARJ members: the entry is chosen from the archive's own headers and
// Debian's arj prints it, chosen by its number, to a pipe of ours; its size
// and CRC32 are checked against the header.
#pragma once

#include <string>

#include "outcome.h"

namespace extract {

Outcome extract_arj(int fd, const std::string& wanted);

}  // namespace extract
