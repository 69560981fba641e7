// The extractor's own reading of zip headers, and its finding of where an
// archive starts (its signature, or past a self-extractor's program), over
// arbitrary bytes. Whatever the bytes, both must end and read nothing
// outside them; a start found lies inside the file, and members read from
// local headers lie inside it with their names. The first input byte picks
// what is put in front: nothing, a local header's signature, or a DOS
// program's header (its size from the next two bytes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive_format.h"
#include "byte_source.h"
#include "fuzz_check.h"
#include "zip_headers.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::string bytes;
  switch (data[0] % 3) {
    case 1: bytes = std::string("PK\x03\x04", 4); break;
    case 2: bytes = std::string("MZ", 2) + std::string(reinterpret_cast<const char*>(data) + 1, 2); break;
    default: break;
  }
  bytes.append(reinterpret_cast<const char*>(data) + 3, size - 3);
  const extract::StringSource source(bytes);
  const extract::ArchiveStart start = extract::find_archive_start(source);
  FUZZ_CHECK(start.format == extract::ArchiveFormat::kUnknown || start.offset < bytes.size());
  extract::zip_end_record(source, start.offset);
  extract::ZipArchive zip;
  extract::read_zip_headers(source, start.offset, zip);
  for (const extract::ZipEntry& e : zip.entries) {
    FUZZ_CHECK(e.name.size() <= bytes.size());
    if (!zip.central) FUZZ_CHECK(e.local_offset + 30 + e.name.size() <= bytes.size());
  }
  return 0;
}
