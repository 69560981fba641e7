#include "rar_headers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace extract {

namespace {

constexpr char kRar4[] = "Rar!\x1a\x07\x00";
constexpr char kRar5[] = "Rar!\x1a\x07\x01\x00";
// A self-extracting archive carries its program first.
constexpr std::uint64_t kScanLimit = std::uint64_t{1} << 20;

std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool walk_rar4(const ByteSource& src, std::uint64_t offset, std::vector<RarFileCrc>& files) {
  for (;;) {
    if (offset == src.size()) return true;
    unsigned char h[32];
    if (!src.read_at(offset, h, 7)) return false;
    const unsigned type = h[2];
    const unsigned flags = h[3] | (h[4] << 8);
    const std::uint64_t head_size = h[5] | (h[6] << 8);
    if (head_size < 7) return false;
    if (type == 0x7B) return true;  // end of archive
    std::uint64_t add = 0;
    if (type == 0x74) {
      if (head_size < 32 || !src.read_at(offset, h, 32)) return false;
      add = u32(h + 7);
      if ((flags & 0x100) != 0) {  // 64-bit sizes
        unsigned char high[4];
        if (head_size < 40 || !src.read_at(offset + 32, high, 4)) return false;
        add |= static_cast<std::uint64_t>(u32(high)) << 32;
      }
      files.push_back({u32(h + 16)});
    } else if ((flags & 0x8000) != 0) {
      unsigned char a[4];
      if (head_size < 11 || !src.read_at(offset + 7, a, 4)) return false;
      add = u32(a);
    }
    if (head_size > src.size() - offset || add > src.size() - offset - head_size) return false;
    offset += head_size + add;
  }
}

// RAR 5 variable-length integer at `p`, at most 10 bytes before `end`.
bool vint(const unsigned char*& p, const unsigned char* end, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 70 && p < end; shift += 7) {
    const unsigned char b = *p++;
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

bool walk_rar5(const ByteSource& src, std::uint64_t offset, std::vector<RarFileCrc>& files) {
  constexpr std::uint64_t kMaxHeader = 2 * 1024 * 1024;  // the format's own limit
  for (;;) {
    if (offset == src.size()) return true;
    unsigned char start[14];
    const std::size_t peek = static_cast<std::size_t>(std::min<std::uint64_t>(14, src.size() - offset));
    if (peek < 5 || !src.read_at(offset, start, peek)) return false;
    const unsigned char* p = start + 4;
    std::uint64_t size;
    if (!vint(p, start + peek, size) || size == 0 || size > kMaxHeader) return false;
    const std::uint64_t body_at = offset + static_cast<std::uint64_t>(p - start);
    if (size > src.size() - body_at) return false;
    std::string body(static_cast<std::size_t>(size), '\0');
    if (!src.read_at(body_at, body.data(), body.size())) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    const unsigned char* end = b + body.size();
    std::uint64_t type, flags, extra = 0, data = 0;
    if (!vint(b, end, type) || !vint(b, end, flags)) return false;
    if ((flags & 0x1) != 0 && !vint(b, end, extra)) return false;
    if ((flags & 0x2) != 0 && !vint(b, end, data)) return false;
    if (type == 5) return true;   // end of archive
    if (type == 4) return false;  // encrypted headers: nothing more can be read
    if (type == 2) {
      std::uint64_t file_flags, unpacked, attributes;
      if (!vint(b, end, file_flags) || !vint(b, end, unpacked) || !vint(b, end, attributes)) return false;
      if ((file_flags & 0x2) != 0) {  // modification time
        if (end - b < 4) return false;
        b += 4;
      }
      RarFileCrc f;
      if ((file_flags & 0x4) != 0) {
        if (end - b < 4) return false;
        f.crc = u32(b);
      }
      files.push_back(f);
    }
    const std::uint64_t next = body_at + size;
    if (data > src.size() - next) return false;
    offset = next + data;
  }
}

}  // namespace

bool read_rar_file_crcs(const ByteSource& src, std::vector<RarFileCrc>& files) {
  files.clear();
  const std::size_t scan = static_cast<std::size_t>(std::min<std::uint64_t>(src.size(), kScanLimit));
  std::string window(scan, '\0');
  if (scan > 0 && !src.read_at(0, window.data(), scan)) return false;
  const auto at4 = window.find(std::string(kRar4, 7));
  const auto at5 = window.find(std::string(kRar5, 8));
  if (at5 != std::string::npos && (at4 == std::string::npos || at5 < at4)) {
    return walk_rar5(src, at5 + 8, files);
  }
  if (at4 != std::string::npos) return walk_rar4(src, at4 + 7, files);
  return false;
}

}  // namespace extract
