// Names and texts between the program, which keeps them as UTF-8 bytes, and
// the wide (UTF-16) calls of Windows. Bytes that are not UTF-8 are read in
// the system's ANSI code page: that is how cmd.exe writes a name beyond
// ASCII when its output goes to a file with no console to take UTF-8 (the
// list of a redirected run), and read so the name is found again.
#pragma once

#include <string>
#include <string_view>

namespace host::windows {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace host::windows
