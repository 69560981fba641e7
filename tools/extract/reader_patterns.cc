#include "reader_patterns.h"

namespace extract {

std::vector<std::string> seven_zip_selection(const std::string& name, bool utf8) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // -spd: no wildcards; -ir-!: an include pattern, not recursed into
  // folders (a plain name would be taken for a list file after "@").
  if (ascii) return {"-spd", "-ir-!" + name};
  std::string pattern;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      pattern += name[i];
      continue;
    }
    pattern += '?';
    if (utf8) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return {"-ir-!" + pattern};
}

std::string unzip_literal(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // unzip turns the bytes above 0x7F of a DOS-made name into another code
    // page before it matches: each such byte matches as any one byte.
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += '?';
      continue;
    }
    if (c == '\\' || c == '[' || c == ']' || c == '*' || c == '?' || (i == 0 && c == '-')) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

}  // namespace extract
