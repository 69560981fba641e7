#include "archive_writers/rar_writer.h"

#include <cstdint>
#include "archive_writers/little_endian.h"

namespace archive_writers {

namespace {

// RAR 5 variable-length integer: 7 bits a byte, low bits first, high bit = more.
void vint(std::string& s, std::uint64_t v) {
  do {
    char b = static_cast<char>(v & 0x7F);
    v >>= 7;
    if (v != 0) b = static_cast<char>(b | 0x80);
    s += b;
  } while (v != 0);
}

constexpr std::uint32_t kDosTime = (40u << 25) | (1u << 21) | (1u << 16);  // 2020-01-01
constexpr std::uint32_t kUnixFile = 0100644, kUnixFolder = 040755, kUnixLink = 0120777;

// RAR 4 block: CRC16 (low half of the CRC32 of what follows), then the block.
std::string rar4_block(const std::string& body) {
  std::string out;
  put16(out, crc_of(body) & 0xFFFF);
  return out + body;
}

// RAR 5 block: CRC32 of the size field and header, the header size, the header.
std::string rar5_block(const std::string& header) {
  std::string sized;
  vint(sized, header.size());
  sized += header;
  std::string out;
  put32(out, crc_of(sized));
  return out + sized;
}

}  // namespace

std::string rar4_archive(const std::vector<RarMember>& members) {
  std::string out("Rar!\x1a\x07\x00", 7);
  std::string main;
  main += '\x73';
  put16(main, 0);   // flags
  put16(main, 13);  // header size
  put16(main, 0);
  put32(main, 0);
  out += rar4_block(main);
  for (const auto& m : members) {
    const bool folder = m.kind == RarMember::Kind::kFolder;
    const std::string& data = folder ? std::string() : m.data;
    std::string h;
    h += '\x74';
    put16(h, 0x8000 | (folder ? 0x00E0 : 0));  // long block; a folder's dictionary bits
    put16(h, static_cast<std::uint32_t>(32 + m.name.size()));
    put32(h, static_cast<std::uint32_t>(data.size()));  // packed size
    put32(h, static_cast<std::uint32_t>(data.size()));  // unpacked size
    h += '\x03';                                        // host: Unix
    put32(h, crc_of(data) ^ (m.bad_crc ? 0x5A5A5A5Au : 0u));
    put32(h, kDosTime);
    h += '\x14';  // version 2.0 to unpack
    h += '\x30';  // method: store
    put16(h, static_cast<std::uint32_t>(m.name.size()));
    put32(h, folder ? kUnixFolder : m.kind == RarMember::Kind::kSymlink ? kUnixLink : kUnixFile);
    h += m.name;
    out += rar4_block(h) + data;
  }
  std::string end;
  end += '\x7B';
  put16(end, 0x4000);
  put16(end, 7);
  return out + rar4_block(end);
}

std::string rar5_archive(const std::vector<RarMember>& members) {
  std::string out("Rar!\x1a\x07\x01\x00", 8);
  std::string main;
  vint(main, 1);  // main archive header
  vint(main, 0);  // header flags
  vint(main, 0);  // archive flags
  out += rar5_block(main);
  for (const auto& m : members) {
    const bool folder = m.kind == RarMember::Kind::kFolder;
    const bool link = m.kind == RarMember::Kind::kSymlink;
    const std::string data = (folder || link) ? std::string() : m.data;
    std::string extra;
    if (link) {  // file system redirection record: a Unix symlink
      std::string rec;
      vint(rec, 5);
      vint(rec, 1);
      vint(rec, 0);
      vint(rec, m.data.size());
      rec += m.data;
      vint(extra, rec.size());
      extra += rec;
    }
    std::string h;
    vint(h, 2);  // file header
    vint(h, 0x0002 | (extra.empty() ? 0 : 0x0001));
    if (!extra.empty()) vint(h, extra.size());
    vint(h, data.size());
    vint(h, (folder ? 0x0001 : 0) | 0x0004);  // folder; CRC32 present
    vint(h, data.size());
    vint(h, folder ? kUnixFolder : link ? kUnixLink : kUnixFile);
    put32(h, crc_of(data) ^ (m.bad_crc ? 0x5A5A5A5Au : 0u));
    vint(h, 0);  // compression: version 0, method store
    vint(h, 1);  // host: Unix
    vint(h, m.name.size());
    h += m.name;
    h += extra;
    out += rar5_block(h) + data;
  }
  std::string end;
  vint(end, 5);
  vint(end, 0);
  vint(end, 0);
  return out + rar5_block(end);
}

}  // namespace archive_writers
