// The members of a zip archive as its own headers give them, read without
// unpacking: from the central directory when the end record at the file's
// end belongs to this archive, else from the local headers read from its
// start, so that an archive cut short still gives the members that lie
// wholly before the cut. This walk supplies the sizes and CRCs that the
// output of a packaged reader is checked against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"

namespace extract {

struct ZipEntry {
  std::string name;       // the stored bytes
  std::string utf8_name;  // the UTF-8 name: the name itself when flagged so, or Info-ZIP's Unicode path field
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
  // False for a local header that leaves its sizes and CRC to a data
  // descriptor after the data: nothing here can check such a member.
  bool known = true;
  // From the central directory only (0 from a local header): the system
  // that made the member (the high byte of "version made by": 0 DOS, 3 Unix)
  // and its external attributes (DOS attribute bits; a Unix mode in the
  // high 16 bits).
  std::uint8_t made_by = 0;
  std::uint32_t external_attributes = 0;
  // An extra field that may give the member a Unix file type of its own
  // (ASi 0x756e, PKWARE 0x000d), which this walk does not read.
  bool unix_extra = false;
};

struct ZipArchive {
  std::vector<ZipEntry> entries;
  bool central = false;  // read from the central directory
  std::string error;     // why the local headers stopped before the end, or empty
};

// Whether the end record at the file's end is this archive's: its central
// directory stands where the record says (moved only by the program of a
// self-extractor when `start` is past 0). An end record of a zip stored in
// a zip cut short is not.
enum class ZipEnd { kNone, kOwn, kForeign };
ZipEnd zip_end_record(const ByteSource& source, std::uint64_t start);

// `start` is where the archive's first signature stands (after the program
// of a self-extractor). Returns false when not even one local header or a
// central directory could be read.
bool read_zip_headers(const ByteSource& source, std::uint64_t start, ZipArchive& out);

// Where the data of a member of the central directory begin, once its local
// header is found where the directory says and agrees with it (signature,
// name, flags and method; the CRC and sizes too unless a data descriptor
// holds them) and carries no extra field that gives a file type. False
// when it is not, or when the data run past the end.
bool zip_local_data(const ByteSource& source, const ZipEntry& entry, std::uint64_t& data_offset);

// Whether a local header's signature stands at `offset`.
bool zip_local_signature_at(const ByteSource& source, std::uint64_t offset);

// Whether any member's name is given in UTF-8 (flagged so, or in Info-ZIP's
// Unicode path field): a look at the flags and extra fields alone, cheaper
// than the whole walk.
bool zip_has_utf8_names(const ByteSource& source, std::uint64_t start);

// Whether a zip signature that begins an archive stands at `offset`: a
// local header, the end record of an empty archive, or a split marker.
bool zip_signature_at(const ByteSource& source, std::uint64_t offset);

}  // namespace extract
