// Little-endian fields (the extractor's own, which its header walks read)
// and the CRC-32 that the zip, ARJ and RAR formats all use, and RAR 5's
// variable-length integers, for the test archive writers and the fuzz
// targets that frame headers.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

#include "extract/little_endian.h"

namespace archive_writers {

inline std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

inline void put16(std::string& s, std::uint32_t v) { extract::put_le(s, v, 2); }
inline void put32(std::string& s, std::uint32_t v) { extract::put_le(s, v, 4); }

// RAR 5 variable-length integer: 7 bits a byte, low bits first, high bit = more.
inline void put_vint(std::string& s, std::uint64_t v) {
  do {
    char b = static_cast<char>(v & 0x7F);
    v >>= 7;
    if (v != 0) b = static_cast<char>(b | 0x80);
    s += b;
  } while (v != 0);
}

}  // namespace archive_writers
