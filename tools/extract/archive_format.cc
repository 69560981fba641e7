#include "archive_format.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "little_endian.h"

namespace extract {

namespace {

// A self-extractor's archive begins within this many bytes of its program's end.
constexpr std::uint64_t kScanLimit = std::uint64_t{1} << 20;

std::uint32_t le(const unsigned char* p, int bytes) { return static_cast<std::uint32_t>(load_le(p, bytes)); }

bool is_lead(char c) {
  for (const FormatRow& row : format_table()) {
    if (row.lead == c) return true;
  }
  return false;
}

// The probe of each format whose signature begins with the byte at
// `offset`; RAR 1.4, a format not read here, is known at the start only.
ArchiveFormat format_at(const ByteSource& src, std::uint64_t offset) {
  unsigned char head[4] = {};
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, src.size() - std::min(offset, src.size())));
  if (n < 2 || !src.read_at(offset, head, n)) return ArchiveFormat::kUnknown;
  for (const FormatRow& row : format_table()) {
    if (static_cast<char>(head[0]) != row.lead) continue;
    const ArchiveFormat f = row.probe(src, offset);
    if (f != ArchiveFormat::kUnknown) return f;
  }
  if (offset == 0 && n >= 4 && std::memcmp(head, "RE~^", 4) == 0) return ArchiveFormat::kRar14;
  return ArchiveFormat::kUnknown;
}

}  // namespace

std::uint64_t executable_end(const ByteSource& src) {
  unsigned char dos[64];
  if (!src.read_at(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
  // The DOS image: e_cp pages of 512 bytes, the last holding e_cblp of them.
  const std::uint32_t last = le(dos + 2, 2), pages = le(dos + 4, 2);
  std::uint64_t end = std::uint64_t{pages} * 512;
  if (last != 0 && end >= 512) end -= 512 - last;
  // A Windows program: its sections end where the data appended to it begins.
  const std::uint32_t pe_at = le(dos + 0x3C, 4);
  unsigned char pe[24];
  if (pe_at >= sizeof dos && src.read_at(pe_at, pe, sizeof pe) && std::memcmp(pe, "PE\0\0", 4) == 0) {
    const std::uint32_t sections = le(pe + 6, 2);
    const std::uint64_t table = std::uint64_t{pe_at} + 24 + le(pe + 20, 2);
    std::uint64_t sections_end = 0;
    for (std::uint32_t i = 0; i < sections; ++i) {
      unsigned char s[40];
      if (!src.read_at(table + 40 * std::uint64_t{i}, s, sizeof s)) break;
      sections_end = std::max<std::uint64_t>(sections_end, std::uint64_t{le(s + 20, 4)} + le(s + 16, 4));
    }
    end = std::max(end, sections_end);
  }
  return std::min(end, src.size());
}

ArchiveStart find_archive_start(const ByteSource& src) {
  ArchiveStart start;
  start.format = format_at(src, 0);
  if (start.format != ArchiveFormat::kUnknown) return start;
  const std::uint64_t from = executable_end(src);
  if (from == 0) return start;
  // The first archive after the program is the self-extractor's own: what
  // it holds comes after its headers.
  const std::uint64_t to = std::min(src.size(), from + kScanLimit);
  std::string window(static_cast<std::size_t>(to - from), '\0');
  if (window.empty() || !src.read_at(from, window.data(), window.size())) return start;
  for (std::size_t i = 0; i < window.size(); ++i) {
    if (!is_lead(window[i])) continue;
    const ArchiveFormat f = format_at(src, from + i);
    if (f != ArchiveFormat::kUnknown) return {f, from + i};
  }
  return start;
}

}  // namespace extract
