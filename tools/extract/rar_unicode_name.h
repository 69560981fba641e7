// RAR 4.x names with the Unicode flag: the name in the DOS code page, a NUL,
// then the same name in RAR's own compact Unicode coding (or, with no NUL,
// the name in UTF-8). Decoded here to UTF-8, for matching.
#pragma once

#include <string>
#include <string_view>

namespace extract {

// `stored` is the name field of a header with the Unicode flag. Returns the
// UTF-8 name; empty when the coding is damaged.
std::string rar_unicode_name(std::string_view stored);

}  // namespace extract
