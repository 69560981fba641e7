// Windows error codes as the errno values that the extractor's portable
// parts read (a message through strerror, is_host_fault), and the wide
// names of the calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace extract::windows {

// The errno value that means what `error` (a GetLastError code) means.
int errno_of(DWORD error);

// Sets errno from GetLastError() and returns it.
int set_errno_from_last_error();

// A name of the program's (UTF-8) as a wide name for the calls, and back.
std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view wide_text);

}  // namespace extract::windows
