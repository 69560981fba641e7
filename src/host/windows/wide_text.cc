/*
 * Converts text both ways with two system calls each: one measures, the next fills a string of
 * that size. Empty text returns early, because the system calls refuse a length of zero.
 */
#include "host/windows/wide_text.h"

#include <windows.h>

namespace host::windows {

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int in = static_cast<int>(utf8.size());
  UINT code_page = CP_UTF8;
  int size = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
  // One invalid byte sends the whole text to the ANSI code page, so a result does not mix the two
  // readings.
  if (size == 0) {
    code_page = CP_ACP;
    size = MultiByteToWideChar(code_page, 0, utf8.data(), in, nullptr, 0);
  }
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, utf8.data(), in, out.data(), size);
  return out;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int in = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace host::windows
