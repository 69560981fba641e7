// Writes zip archives member by member, for the cases that `zip` cannot
// make: the old methods (shrink and implode, as literal-only streams; reduce
// under its number), names flagged as UTF-8, names
// such as "../FILE_ID.DIZ" or "/FILE_ID.DIZ", symlink members, a wrong CRC,
// and a deflate stream that inflates to gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive_writers {

struct ZipMember {
  // Deflate64 is written as stored deflate blocks, which read the same in both.
  // Reduce (PKZIP 0.9, factor 1) has no encoder here: its member holds the
  // bytes as they are, under the method's number.
  enum class Method { kStore = 0, kShrink = 1, kReduce = 2, kImplode = 6, kDeflate = 8, kDeflate64 = 9 };
  std::string name;
  std::string data;
  Method method = Method::kStore;
  bool symlink = false;  // a Unix symlink whose target is `data`
  bool bad_crc = false;
  bool utf8 = false;  // the name is flagged as UTF-8 (general purpose bit 11)
  // When set, stored as the member's compressed bytes as they are, with
  // `size` and `crc` as the member's (the data above is then ignored).
  std::string raw{};
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
};

std::string zip_archive(const std::vector<ZipMember>& members);

// The compressed forms, for tests of their own.
std::string shrink_literal(const std::string& data);
std::string implode_literal(const std::string& data);
std::string deflate_raw(const std::string& data, int level = 9);

// A member whose raw deflate stream inflates to `size` zero bytes (a literal
// zero, then copies of 258 bytes at distance 1): a few MB for gigabytes.
ZipMember zero_bomb(const std::string& name, std::uint32_t size);

}  // namespace archive_writers
