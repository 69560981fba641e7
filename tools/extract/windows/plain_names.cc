/*
 * Narrows the portable is_plain_name by three tests in turn: forbidden bytes, the last character,
 * then the device names.
 */
#include "windows/plain_names.h"

#include <string>

#include "base/ascii.h"
#include "request.h"

namespace extract::windows {

namespace {

bool is_device_name(std::string_view name) {
  // Cut at the first dot, so "com1.tar.gz" gives the stem "com1"; with no dot the whole name is
  // the stem.
  const std::string_view stem = name.substr(0, name.find('.'));
  std::string upper;
  for (const char c : stem) upper += base::ascii_upper(c);
  // Trailing blanks of the stem are dropped too: "NUL .txt" is NUL.
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (upper == device) return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
         upper[3] <= '9';
}

}  // namespace

bool is_plain_name_here(std::string_view name) {
  if (!is_plain_name(name)) return false;
  for (const char c : name) {
    // Without the cast, UTF-8 bytes would be negative where char is signed and count as control
    // characters.
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !is_device_name(name);
}

}  // namespace extract::windows
