// The headers of a RAR archive (the 4.x format that RAR 1.5 to 4 wrote, or
// RAR 5), walked without unpacking anything. This walk, not a decoder,
// decides what each member is: its names, whether it is a regular file, a
// folder, a link or a reference to another member, whether it is encrypted,
// solid or split over volumes, how it is packed, where its data lies and how
// it is checked. Every length is checked against the header and the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.h"

namespace extract {

struct RarEntry {
  enum class Kind { kFile, kFolder, kLink, kFileCopy };
  long index = 0;          // place among the file headers from 0, as decoders count entries
  std::string name;        // the stored bytes (RAR 4: the name in the DOS code page)
  std::string utf8_name;   // the UTF-8 name, when the header gives one
  Kind kind = Kind::kFile;
  std::string copy_of;     // kFileCopy: the name of the member whose data it repeats
  bool encrypted = false;
  bool continued_from = false;  // begins in the previous volume
  bool continued_in = false;    // goes on in the next volume
  bool solid = false;           // its decoding goes on from the members before it
  bool comment_in_header = false;  // RAR 1.5-2.x: a comment block inside the file header
  bool stored = false;
  bool old_version = false;  // RAR 5: a file-version record, so not the current file of its name
  // RAR 4: the version needed to unpack (15 for RAR 1.5, 20 and 26 for 2.x,
  // 29 and 36 for 2.9 and later); RAR 5: the compression format (0 or 1).
  unsigned version = 0;
  std::uint64_t packed_size = 0;
  std::optional<std::uint64_t> unpacked_size;  // absent when the header says it is unknown
  std::uint64_t data_offset = 0;
  std::optional<std::uint32_t> crc;
  std::optional<std::array<std::uint8_t, 32>> blake2sp;

  bool regular() const { return kind == Kind::kFile; }
};

struct RarArchive {
  bool rar5 = false;
  bool solid = false;
  bool volume = false;
  bool comment_in_header = false;  // RAR 1.5-2.x: a comment block inside the main header
  bool headers_encrypted = false;
  std::vector<RarEntry> entries;
  std::string error;  // why the walk stopped before the end, or empty
};

// Walks the archive whose signature is at `offset` (RAR 4 or RAR 5, by the
// signature). Returns false with `error` set when the headers cannot be
// walked to the end; the entries read before that are kept.
bool read_rar_headers(const ByteSource& source, std::uint64_t offset, RarArchive& out);

// Whether a RAR signature with a sound main header stands at `offset`:
// 4 for RAR 4.x, 5 for RAR 5, 0 for none.
int rar_signature_at(const ByteSource& source, std::uint64_t offset);

}  // namespace extract
