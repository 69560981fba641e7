#include "archive_format.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "arj_headers.h"
#include "rar_headers.h"
#include "zip_headers.h"

namespace extract {

namespace {

// A self-extractor's archive begins within this many bytes of its program's end.
constexpr std::uint64_t kScanLimit = std::uint64_t{1} << 20;

std::uint32_t le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// Each format's signature is looked for in the first bytes at `offset`
// (read once), then its header checked where one matches.
ArchiveFormat format_at(const ByteSource& src, std::uint64_t offset) {
  unsigned char head[8] = {};
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, src.size() - std::min(offset, src.size())));
  if (n < 2 || !src.read_at(offset, head, n)) return ArchiveFormat::kUnknown;
  if (n >= 7 && std::memcmp(head, "Rar!\x1a\x07", 6) == 0) {
    switch (rar_signature_at(src, offset)) {
      case 4: return ArchiveFormat::kRar4;
      case 5: return ArchiveFormat::kRar5;
      default: return ArchiveFormat::kUnknown;
    }
  }
  if (head[0] == 'P' && head[1] == 'K') return zip_signature_at(src, offset) ? ArchiveFormat::kZip : ArchiveFormat::kUnknown;
  if (head[0] == 0x60 && head[1] == 0xEA && arj_main_header_at(src, offset)) return ArchiveFormat::kArj;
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
    const char c = window[i];
    if (c != 'R' && c != 'P' && c != '\x60') continue;
    const ArchiveFormat f = format_at(src, from + i);
    if (f != ArchiveFormat::kUnknown) return {f, from + i};
  }
  return start;
}

std::string_view format_name(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kZip: return "a zip archive";
    case ArchiveFormat::kRar4: return "a RAR archive";
    case ArchiveFormat::kRar5: return "a RAR 5 archive";
    case ArchiveFormat::kRar14: return "a RAR 1.4 archive";
    case ArchiveFormat::kArj: return "an ARJ archive";
    case ArchiveFormat::kUnknown: break;
  }
  return "no archive we know";
}

}  // namespace extract
