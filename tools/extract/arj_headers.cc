/*
 * Walks the chain of headers in an archive and lists its entries. read_basic loads and checks one
 * header, skip_extended steps over the extended ones behind it, and parse_entry turns the loaded
 * bytes into an ArjEntry. read_arj_headers joins them: the main header first, then for each entry
 * its header, extended headers and packed data, with one running offset carried through. Packed
 * data is passed over by its stated size.
 */
#include "arj_headers.h"

#include <zlib.h>

#include "little_endian.h"

namespace extract {

namespace {

constexpr unsigned char kId0 = 0x60, kId1 = 0xEA;
constexpr std::size_t kMinFirstHeader = 30;  // the fixed fields of a basic header

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(load_le(p, 2)); }
std::uint32_t u32(const unsigned char* p) { return static_cast<std::uint32_t>(load_le(p, 4)); }

std::uint32_t crc_of(const unsigned char* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

// One basic header at `offset`: id, size, the header bytes and their CRC.
enum class Read { kHeader, kEnd, kBad, kTruncated };

struct Basic {
  std::vector<unsigned char> bytes;
  std::uint64_t next = 0;  // offset just after the CRC
};

// After 4 bytes of id and size come `size` header bytes and a 4-byte CRC: size 40 at offset 100
// reads 44 bytes from 104 and sets `next` to 148. `out` is only meaningful on kHeader.
Read read_basic(const ByteSource& src, std::uint64_t offset, Basic& out) {
  unsigned char head[4];
  if (!src.read_at(offset, head, 4) || head[0] != kId0 || head[1] != kId1) return Read::kBad;
  const std::size_t size = u16(head + 2);
  if (size == 0) return Read::kEnd;
  if (size > kArjMaxBasicHeader || size < kMinFirstHeader) return Read::kBad;
  out.bytes.resize(size + 4);
  if (!src.read_at(offset + 4, out.bytes.data(), size + 4)) return Read::kTruncated;
  if (crc_of(out.bytes.data(), size) != u32(out.bytes.data() + size)) return Read::kBad;
  out.bytes.resize(size);
  out.next = offset + 4 + size + 4;
  return Read::kHeader;
}

// Skips the extended headers after a basic header; false when one is damaged.
bool skip_extended(const ByteSource& src, std::uint64_t& offset) {
  for (;;) {
    unsigned char len[2];
    if (!src.read_at(offset, len, 2)) return false;
    offset += 2;
    const std::size_t size = u16(len);
    // `offset` now stands just past the zero length, where the packed data or the next basic
    // header begins.
    if (size == 0) return true;
    std::vector<unsigned char> ext(size + 4);
    if (!src.read_at(offset, ext.data(), ext.size())) return false;
    if (crc_of(ext.data(), size) != u32(ext.data() + size)) return false;
    offset += ext.size();
  }
}

// Needs the 30 bytes read_basic guarantees, as the fixed fields reach b[23]. b[0] is where the
// name begins: at 30, a five-letter name fills b[30] to b[34] and its zero is b[35].
bool parse_entry(const std::vector<unsigned char>& b, ArjEntry& e) {
  const std::size_t first = b[0];
  if (first < kMinFirstHeader || first >= b.size()) return false;
  e.flags = b[4];
  e.method = b[5];
  e.file_type = b[6];
  e.compressed_size = u32(&b[12]);
  e.original_size = u32(&b[16]);
  e.crc = u32(&b[20]);
  std::size_t end = first;
  while (end < b.size() && b[end] != 0) ++end;
  if (end == b.size()) return false;  // the name must end inside the header
  e.name.assign(reinterpret_cast<const char*>(&b[first]), end - first);
  return true;
}

bool read_main(const ByteSource& src, std::uint64_t offset, Basic& basic) {
  return read_basic(src, offset, basic) == Read::kHeader && basic.bytes[0] >= kMinFirstHeader &&
         basic.bytes[6] == 2;
}

}  // namespace

bool arj_main_header_at(const ByteSource& src, std::uint64_t offset) {
  Basic basic;
  return read_main(src, offset, basic);
}

bool read_arj_headers(const ByteSource& src, std::uint64_t offset, std::vector<ArjEntry>& entries,
                      std::string& error) {
  entries.clear();
  Basic basic;
  if (!read_main(src, offset, basic)) {
    error = "not an ARJ archive";
    return false;
  }
  offset = basic.next;
  if (!skip_extended(src, offset)) {
    error = "damaged archive header";
    return false;
  }
  for (long number = 1;; ++number) {
    if (offset == src.size()) return true;  // no end marker, but nothing is missing
    const Read r = read_basic(src, offset, basic);
    if (r == Read::kEnd) return true;
    ArjEntry e;
    if (r != Read::kHeader || !parse_entry(basic.bytes, e)) {
      // read_basic also answers kBad when the first four bytes cannot be read, so a file that ends
      // there is told apart here.
      error = r == Read::kTruncated || offset + 4 > src.size() ? "archive truncated" : "damaged file header";
      return false;
    }
    offset = basic.next;
    if (!skip_extended(src, offset)) {
      error = "damaged file header";
      return false;
    }
    // skip_extended has just read up to `offset`, so it is not past the end and the subtraction
    // cannot wrap.
    if (e.compressed_size > src.size() - offset) {
      error = "archive truncated";
      return false;
    }
    e.data_offset = offset;
    offset += e.compressed_size;
    e.number = number;
    entries.push_back(std::move(e));
  }
}

}  // namespace extract
