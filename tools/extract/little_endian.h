// Little-endian fields, as the zip, ARJ and RAR headers hold them: read by
// the header walks, written by the archive writers.
#pragma once

#include <cstdint>
#include <string>

namespace extract {

// The `bytes`-byte (at most 8) little-endian number at `p`.
inline std::uint64_t load_le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

// Appends `v` as a `bytes`-byte little-endian number.
inline void put_le(std::string& s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace extract
