// Makes test archives of the four kinds from (stored name, bytes) members:
// zip with Info-ZIP `zip` and ARJ with Debian's `arj` (run on files staged in
// a folder of their own), RAR 4.x and RAR 5 with the stored-RAR writer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support {

enum class ArchiveKind { kZip, kArj, kRar4, kRar5 };

using Members = std::vector<std::pair<std::string, std::string>>;

const char* kind_name(ArchiveKind kind);
// The extractor command for the kind, before the archive: {"pkunzip"} etc.
std::vector<std::string> extractor_words(ArchiveKind kind);

// Writes `archive` (a full path). Throws when the packaged tool fails.
void make_archive(ArchiveKind kind, const std::string& archive, const Members& members);

}  // namespace support
