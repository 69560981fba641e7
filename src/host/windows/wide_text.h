// Names and texts between the program, which keeps them as UTF-8 bytes, and
// the wide (UTF-16) calls of Windows. Bytes that are not UTF-8 become
// U+FFFD, as Windows itself does.
#pragma once

#include <string>
#include <string_view>

namespace host::windows {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace host::windows
