// ZIP and RAR (2.9-4.x and 5) members through libarchive; the zip methods it
// does not decode (shrink, implode, deflate64 ...) go to Info-ZIP unzip.
#pragma once

#include <string>

#include "outcome.h"

namespace extract {

// `fd` is the archive, open for reading; it is read from its start.
Outcome extract_zip_rar(int fd, const std::string& wanted);

}  // namespace extract
