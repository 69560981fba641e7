// Writes stored (method 0) ARJ archives with any stored names, file types and
// flags, and lets a test damage the headers: for names that arj itself will not
// store ("../FILE_ID.DIZ", "/FILE_ID.DIZ") and for the header parser's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive_writers {

struct ArjMember {
  std::string name;
  std::string data;
  std::uint8_t file_type = 0;  // 0 binary, 3 folder, 6 link or device
  bool bad_crc = false;        // a file CRC that does not match the data
  // arj flags: 0x01 garbled, 0x04 continues in the next volume, 0x08
  // continued from the previous one (its header then carries the position
  // in the whole file where this part begins).
  std::uint8_t flags = 0;
  // The method number written in the header; the data stays stored. Another
  // number than 0 makes a member that only a packaged reader is asked for.
  std::uint8_t method = 0;
};

// The main header, each member's header and data, the end marker.
std::string arj_archive(const std::vector<ArjMember>& members);

// One basic header block (id, size, bytes, CRC32) around `bytes`, and the
// bytes of a local header for `m` with a compressed size as given.
std::string arj_block(const std::string& bytes);
std::string arj_local_header_bytes(const ArjMember& m, std::uint32_t compressed_size);

}  // namespace archive_writers
