// Writes RAR archives, in the 4.x format (which RAR 1.5 to 4 all wrote) and
// in RAR 5, from the public format notes: stored members, or compressed
// bytes given as they are, with the header features that the readers differ
// on: old comment blocks inside headers, the solid and volume flags,
// encryption, Unicode names, links, BLAKE2sp hashes and file references.
// No packaged tool writes RAR.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive_writers {

struct RarMember {
  // kHardLink and kFileCopy name another member in `data` (RAR 5 only).
  enum class Kind { kFile, kFolder, kSymlink, kHardLink, kFileCopy };
  std::string name;  // stored as given, / between parts
  std::string data;  // the file's bytes, or the link's target
  Kind kind = Kind::kFile;
  bool bad_crc = false;  // store a CRC that does not match the data
  // When set, the member's compressed bytes as they are (RAR 4 only): its
  // method is "normal" and `data` is what they decode to.
  std::optional<std::string> packed = std::nullopt;
  std::uint8_t unpack_version = 20;  // RAR 4: the version needed to unpack
  bool solid = false;          // decoding goes on from the member before
  bool continued_from = false;  // the member began in the previous volume
  bool continued_in = false;    // the member goes on in the next volume
  bool encrypted = false;       // RAR 4: the password flag; RAR 5: an encryption record
  // RAR 4: an old-style comment block inside the file header (RAR 1.5-2.x).
  std::optional<std::string> comment = std::nullopt;
  // RAR 4: stored after the name and a NUL, in RAR's Unicode name coding,
  // with the Unicode flag; `name` is then the name in the DOS code page.
  std::optional<std::string> unicode_name = std::nullopt;
  // RAR 5: how the member is checked: its CRC32, a BLAKE2sp hash record in
  // its place, or neither (as a damaged or hostile header might say).
  enum class Check { kCrc32, kBlake2sp, kNone };
  Check check = Check::kCrc32;
  // RAR 5: a file-version record with this number: an older version of the
  // member of the same name that carries none.
  std::optional<std::uint64_t> file_version = std::nullopt;
};

struct RarOptions {
  // RAR 4: an old-style comment block inside the main header.
  std::optional<std::string> comment = std::nullopt;
  bool solid = false;
  bool volume = false;  // one volume of a set
  bool encrypted_headers = false;  // every header after the main one encrypted
};

std::string rar4_archive(const std::vector<RarMember>& members, const RarOptions& options = {});
std::string rar5_archive(const std::vector<RarMember>& members, const RarOptions& options = {});

// Compressed streams of literals only, which every decoder of the method
// must read: RAR 2.0 (unpack version 20) and RAR 2.9 (unpack version 29).
// Without `tables` the stream goes on with the tables of the member before,
// as a solid member does.
std::string rar20_literals(std::string_view data, bool tables = true);
std::string rar29_literals(std::string_view data, bool tables = true);

// The BLAKE2sp hash of `data`, as RAR 5 stores it.
std::string blake2sp_of(std::string_view data);

}  // namespace archive_writers
