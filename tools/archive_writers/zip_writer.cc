#include "archive_writers/zip_writer.h"

#include "archive_writers/little_endian.h"

namespace archive_writers {

namespace {

// Bits go out low bit first, as zip's LZW, implode and deflate streams want.
class BitWriter {
 public:
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (((value >> i) & 1) != 0) acc_ = static_cast<unsigned char>(acc_ | (1u << used_));
      if (++used_ == 8) flush_byte();
    }
  }
  // Huffman codes go out from their top bit.
  void put_code(std::uint32_t code, int count) {
    for (int i = count - 1; i >= 0; --i) put((code >> i) & 1, 1);
  }
  std::string finish() {
    if (used_ > 0) flush_byte();
    return std::move(out_);
  }

 private:
  void flush_byte() {
    out_ += static_cast<char>(acc_);
    acc_ = 0;
    used_ = 0;
  }
  std::string out_;
  unsigned char acc_ = 0;
  int used_ = 0;
};

constexpr std::uint32_t kDosTime = 0;                             // 00:00:00
constexpr std::uint32_t kDosDate = (40u << 9) | (1u << 5) | 1u;   // 2020-01-01

}  // namespace

std::string shrink_literal(const std::string& data) {
  // Every byte a 9-bit literal code; codes 0-255 always decode, whatever the
  // dictionary holds.
  BitWriter w;
  for (const char c : data) w.put(static_cast<unsigned char>(c), 9);
  return w.finish();
}

std::string implode_literal(const std::string& data) {
  // Two Shannon-Fano trees (length, distance), each 64 codes of 6 bits: one
  // count byte, then four bytes of "16 codes of length 6". Then each byte as
  // a 1 flag and its 8 bits, uncoded (no literal tree).
  std::string out;
  for (int tree = 0; tree < 2; ++tree) out += std::string("\x03\xF5\xF5\xF5\xF5", 5);
  BitWriter w;
  for (const char byte : data) {
    const auto c = static_cast<unsigned char>(byte);
    w.put(1, 1);
    w.put(c, 8);
  }
  return out + w.finish();
}

std::string deflate_raw(const std::string& data, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

ZipMember zero_bomb(const std::string& name, std::uint32_t size) {
  // Fixed codes: literal 0 is 00110000, length 258 (code 285) 11000101,
  // distance 1 (code 0) 00000. 3 + 8 bits, then one copy of 13 bits, and the
  // stream is on a byte boundary; from there eight copies fill 13 bytes.
  BitWriter head;
  head.put(1, 1);  // final block
  head.put(1, 2);  // fixed Huffman codes
  head.put_code(0x30, 8);
  head.put_code(0xC5, 8);
  head.put_code(0, 5);
  std::uint32_t made = 1 + 258;
  std::string stream = head.finish();
  BitWriter eight;
  for (int i = 0; i < 8; ++i) {
    eight.put_code(0xC5, 8);
    eight.put_code(0, 5);
  }
  const std::string unit = eight.finish();
  while (size - made >= 8 * 258) {
    stream += unit;
    made += 8 * 258;
  }
  BitWriter tail;
  while (size - made >= 258) {
    tail.put_code(0xC5, 8);
    tail.put_code(0, 5);
    made += 258;
  }
  while (made < size) {
    tail.put_code(0x30, 8);
    ++made;
  }
  tail.put_code(0, 7);  // end of block
  stream += tail.finish();
  ZipMember m;
  m.name = name;
  m.method = ZipMember::Method::kDeflate;
  m.raw = std::move(stream);
  m.size = size;
  // CRC32 of `size` zero bytes, by combining blocks.
  const std::string block(1 << 16, '\0');
  const uLong block_crc = crc32(0L, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
  uLong crc = 0;
  std::uint32_t left = size;
  while (left >= block.size()) {
    crc = crc32_combine(crc, block_crc, static_cast<z_off_t>(block.size()));
    left -= static_cast<std::uint32_t>(block.size());
  }
  crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), left);
  m.crc = static_cast<std::uint32_t>(crc);
  return m;
}

std::string zip_archive(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (const auto& m : members) {
    std::string packed = m.raw;
    std::uint32_t size = m.size, crc = m.crc;
    std::uint32_t flags = m.utf8 ? 0x0800 : 0, needed = 20;
    if (m.raw.empty()) {
      size = static_cast<std::uint32_t>(m.data.size());
      crc = crc_of(m.data);
      switch (m.method) {
        case ZipMember::Method::kStore: packed = m.data; needed = 10; break;
        case ZipMember::Method::kShrink: packed = shrink_literal(m.data); needed = 10; break;
        case ZipMember::Method::kReduce: packed = m.data; needed = 10; break;
        case ZipMember::Method::kImplode: packed = implode_literal(m.data); needed = 10; break;
        case ZipMember::Method::kDeflate: packed = deflate_raw(m.data); break;
        case ZipMember::Method::kDeflate64: packed = deflate_raw(m.data, 0); needed = 21; break;
      }
    }
    if (m.bad_crc) crc ^= 0x5A5A5A5Au;
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto method = static_cast<std::uint32_t>(m.method);
    std::string common;  // the fields local and central headers share
    put16(common, needed);
    put16(common, flags);
    put16(common, method);
    put16(common, kDosTime);
    put16(common, kDosDate);
    put32(common, crc);
    put32(common, static_cast<std::uint32_t>(packed.size()));
    put32(common, size);
    put16(common, static_cast<std::uint32_t>(m.name.size()));
    put16(common, 0);  // extra field
    put32(out, 0x04034b50);
    out += common + m.name + packed;

    put32(central, 0x02014b50);
    put16(central, m.symlink ? (3u << 8) | 20 : 20);  // made by: Unix for a link, else DOS
    central += common;
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, m.symlink ? (0120777u << 16) : 0x20);
    put32(central, offset);
    central += m.name;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_offset);
  put16(out, 0);
  return out;
}

}  // namespace archive_writers
