// The extractor's own reading of zip headers, and its finding of where an
// archive starts (its signature, or past a self-extractor's program), over
// arbitrary bytes. Whatever the bytes, both must end and read nothing
// outside them; a start found lies inside the file, and members read from
// local headers lie inside it with their names. The first input byte picks
// what is put in front: nothing, a local header's signature, or a DOS
// program's header (its size from the next two bytes). An input beginning
// with 'W' gives instead stored members (names, data, the UTF-8 flag) that
// the test suite's zip writer writes: the central directory must give back
// exactly those members, and, the archive cut short anywhere, the local
// headers exactly those that lie wholly before the cut. Their names and data
// hold no 'P', so that no signature can stand inside them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_format.h"
#include "archive_writers/little_endian.h"
#include "archive_writers/zip_writer.h"
#include "byte_source.h"
#include "fuzz_check.h"
#include "zip_headers.h"

namespace {

using archive_writers::ZipMember;

void check_written(FuzzedDataProvider& in) {
  std::vector<ZipMember> members(in.ConsumeIntegralInRange(0, 6));
  std::vector<std::size_t> ends;  // where each member's data ends
  std::size_t at = 0;
  for (ZipMember& m : members) {
    m.name = in.ConsumeRandomLengthString(120);
    std::erase(m.name, 'P');
    m.data = in.ConsumeRandomLengthString(3000);
    std::erase(m.data, 'P');
    m.utf8 = in.ConsumeBool();
    at += 30 + m.name.size() + m.data.size();
    ends.push_back(at);
  }
  const std::string whole = archive_writers::zip_archive(members);
  const bool cut_short = in.ConsumeBool();
  const std::string bytes =
      cut_short ? whole.substr(0, in.ConsumeIntegralInRange<std::size_t>(0, whole.size() - 1)) : whole;

  const extract::StringSource source(bytes);
  if (!cut_short) {
    const extract::ArchiveStart start = extract::find_archive_start(source);
    FUZZ_CHECK(start.format == extract::ArchiveFormat::kZip && start.offset == 0);
  }
  FUZZ_CHECK((extract::zip_end_record(source, 0) == extract::ZipEnd::kOwn) == !cut_short);
  extract::ZipArchive zip;
  const bool ok = extract::read_zip_headers(source, 0, zip);
  std::size_t before_cut = 0;
  while (before_cut < ends.size() && ends[before_cut] <= bytes.size()) ++before_cut;
  if (cut_short) {
    // An empty archive's end record, cut short, still opens an archive.
    FUZZ_CHECK(!zip.central && ok == (before_cut > 0 || (members.empty() && bytes.size() >= 4)));
  } else {
    FUZZ_CHECK(ok && zip.central);
  }
  FUZZ_CHECK(zip.entries.size() == before_cut);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < zip.entries.size(); ++i) {
    const extract::ZipEntry& e = zip.entries[i];
    const ZipMember& m = members[i];
    FUZZ_CHECK(e.name == m.name && e.utf8_name == (m.utf8 ? m.name : ""));
    FUZZ_CHECK(e.method == 0 && e.known);
    FUZZ_CHECK(e.size == m.data.size() && e.compressed_size == m.data.size());
    FUZZ_CHECK(e.crc == archive_writers::crc_of(m.data));
    FUZZ_CHECK(e.local_offset == offset);
    offset = ends[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 'W') {
    FuzzedDataProvider in(data + 1, size - 1);
    check_written(in);
    return 0;
  }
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
