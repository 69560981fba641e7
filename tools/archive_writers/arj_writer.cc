/*
 * Builds an ARJ archive in memory as one string. Each header starts as the fixed fields, gains a
 * name and an empty comment, and is then framed with its size and CRC. The framed main header
 * comes first, then a framed local header and the raw data for each member, then the end marker.
 */
#include "archive_writers/arj_writer.h"

#include "archive_writers/little_endian.h"

namespace archive_writers {

namespace {

constexpr std::uint32_t kDosStamp = (40u << 25) | (1u << 21) | (1u << 16);  // 2020-01-01

std::string fixed_part(std::uint8_t file_type, std::uint32_t compressed, std::uint32_t original,
                       std::uint32_t crc, std::uint16_t filespec_pos, std::uint8_t flags = 0) {
  const bool continued = (flags & 0x08) != 0;
  std::string b;
  b += continued ? '\x22' : '\x1e';  // first header size: 30, or 34 with the file position
  b += '\x0b';  // made by version 11
  b += '\x01';  // needs version 1
  b += '\x00';  // host: MS-DOS
  b += static_cast<char>(flags);
  b += '\x00';  // method: stored
  b += static_cast<char>(file_type);
  b += '\x00';
  put32(b, kDosStamp);
  put32(b, compressed);
  put32(b, original);
  put32(b, crc);
  put16(b, filespec_pos);
  put16(b, file_type == 3 ? 0x10 : 0x20);  // DOS attributes: folder, or archive bit
  b += '\x00';
  b += '\x00';
  if (continued) put32(b, 0x10000);  // where this part begins in the whole file
  return b;
}

}  // namespace

std::string arj_block(const std::string& bytes) {
  std::string out("\x60\xEA", 2);
  put16(out, static_cast<std::uint32_t>(bytes.size()));
  out += bytes;
  put32(out, crc_of(bytes));
  put16(out, 0);  // no extended header
  return out;
}

std::string arj_local_header_bytes(const ArjMember& m, std::uint32_t compressed_size) {
  const auto slash = m.name.rfind('/');
  // Offset of the last path part within the name: 3 for "../FILE_ID.DIZ", 0 when there is no
  // slash.
  const auto pos = static_cast<std::uint16_t>(slash == std::string::npos ? 0 : slash + 1);
  std::string b = fixed_part(m.file_type, compressed_size, static_cast<std::uint32_t>(m.data.size()),
                             crc_of(m.data) ^ (m.bad_crc ? 0x5A5A5A5Au : 0u), pos, m.flags);
  // Byte 5 is the method, which fixed_part leaves as stored; the data itself is not changed to
  // match.
  b[5] = static_cast<char>(m.method);
  b += m.name;
  b += '\0';
  b += '\0';  // no comment
  return b;
}

std::string arj_archive(const std::vector<ArjMember>& members) {
  // Type 2 marks the main header, which has a second time stamp where a local header has its
  // compressed size.
  std::string main = fixed_part(2, kDosStamp, 0, 0, 0);
  main += "TEST.ARJ";
  main += '\0';
  main += '\0';
  std::string out = arj_block(main);
  for (const auto& m : members) {
    out += arj_block(arj_local_header_bytes(m, static_cast<std::uint32_t>(m.data.size())));
    out += m.data;
  }
  // A block size of 0 ends the archive, with no CRC after it; the explicit length keeps the two
  // NUL bytes.
  return out + std::string("\x60\xEA\x00\x00", 4);
}

}  // namespace archive_writers
