// Writes stored (uncompressed) RAR archives, in the 4.x format and in RAR 5,
// from the public format notes: enough for a reader to list and unpack files,
// folders and symlinks. No packaged tool writes RAR.
#pragma once

#include <string>
#include <vector>

namespace archive_writers {

struct RarMember {
  enum class Kind { kFile, kFolder, kSymlink };
  std::string name;  // stored as given, / between parts
  std::string data;  // the file's bytes, or the link's target
  Kind kind = Kind::kFile;
  bool bad_crc = false;  // store a CRC that does not match the data
};

std::string rar4_archive(const std::vector<RarMember>& members);
std::string rar5_archive(const std::vector<RarMember>& members);

}  // namespace archive_writers
