// The extractor's own reading of ARJ headers over arbitrary bytes. Whatever
// the bytes, the reading must end (no header can lead back to an earlier
// place), read nothing outside the archive, and give only entries that lie
// inside it: numbered 1, 2, 3... in order, names without NUL, and packed
// data that fits in what the file holds. A failed reading must say why.
// The CRCs would stop a fuzzer at the first header, so an input is read as
// a recipe: pieces of an archive (basic headers and extended headers framed
// with their true CRC, raw bytes, end markers) after a sound main header. An
// input beginning with 'R' is taken raw instead, and read from where the
// search for an archive's start finds one (past a self-extractor's program).
// An input beginning with 'W' gives members (names, data, file types and
// flags) that the test suite's ARJ writer writes: the reading must give back
// exactly those members, or, the archive cut short anywhere, exactly those
// that lie wholly before the cut.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_format.h"
#include "archive_writers/arj_writer.h"
#include "archive_writers/little_endian.h"
#include "arj_headers.h"
#include "byte_source.h"
#include "fuzz_check.h"

namespace {

using archive_writers::crc_of;
using archive_writers::put16;
using archive_writers::put32;

// A main header: id, size, 30 fixed bytes (file type 2), an empty name and
// comment, its CRC, and no extended header.
std::string main_header() {
  std::string basic(30, '\0');
  basic[0] = 30;     // first header size
  basic[1] = 11;     // archiver version
  basic[2] = 1;
  basic[3] = 0;      // host OS
  basic[6] = 2;      // file type: main header
  basic += '\0';     // name
  basic += '\0';     // comment
  std::string out = "\x60\xEA";
  put16(out, static_cast<unsigned>(basic.size()));
  out += basic;
  put32(out, crc_of(basic));
  put16(out, 0);
  return out;
}

std::string archive_from_recipe(FuzzedDataProvider& in) {
  std::string out = main_header();
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: {  // a basic header with its true CRC
        const std::string body = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 2700));
        out += "\x60\xEA";
        put16(out, static_cast<unsigned>(body.size()));
        out += body;
        put32(out, crc_of(body));
        break;
      }
      case 1: {  // an extended header with its true CRC, or the empty one
        const std::string body = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
        put16(out, static_cast<unsigned>(body.size()));
        out += body;
        if (!body.empty()) put32(out, crc_of(body));
        break;
      }
      case 2:
        out += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
        break;
      default:
        out += std::string("\x60\xEA\0\0", 4);
        break;
    }
  }
  return out;
}

// A sound archive of the writer's, read back whole or cut short.
void check_written(FuzzedDataProvider& in) {
  std::vector<archive_writers::ArjMember> members(in.ConsumeIntegralInRange(0, 6));
  for (archive_writers::ArjMember& m : members) {
    m.name = in.ConsumeRandomLengthString(120);
    std::erase(m.name, '\0');  // a stored name ends at its NUL
    m.data = in.ConsumeRandomLengthString(3000);
    m.file_type = in.PickValueInArray<std::uint8_t>({0, 3, 6});
    m.flags = in.PickValueInArray<std::uint8_t>({0, 0x01, 0x04, 0x08, 0x0C});
  }
  const std::string whole = archive_writers::arj_archive(members);
  const std::size_t cut = in.ConsumeBool() ? whole.size() : in.ConsumeIntegralInRange<std::size_t>(0, whole.size());
  // Where each member's data ends, from the writer's own pieces.
  std::vector<std::size_t> ends;
  const std::size_t main_end = archive_writers::arj_archive({}).size() - 4;
  std::size_t at = main_end;
  for (const archive_writers::ArjMember& m : members) {
    at += archive_writers::arj_block(
              archive_writers::arj_local_header_bytes(m, static_cast<std::uint32_t>(m.data.size())))
              .size() +
          m.data.size();
    ends.push_back(at);
  }

  const std::string bytes = whole.substr(0, cut);
  const extract::StringSource source(bytes);
  std::vector<extract::ArjEntry> entries;
  std::string error;
  const bool ok = extract::read_arj_headers(source, 0, entries, error);
  // Whole, or cut where a member (or the main header) ends, nothing is
  // missing; cut anywhere else, the reading fails and says why.
  const bool at_boundary =
      cut == whole.size() || cut == main_end || std::find(ends.begin(), ends.end(), cut) != ends.end();
  FUZZ_CHECK(ok == at_boundary);
  FUZZ_CHECK(ok || !error.empty());
  std::size_t before_cut = 0;
  while (before_cut < ends.size() && ends[before_cut] <= cut) ++before_cut;
  FUZZ_CHECK(entries.size() == before_cut);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const extract::ArjEntry& e = entries[i];
    const archive_writers::ArjMember& m = members[i];
    FUZZ_CHECK(e.number == static_cast<long>(i + 1));
    FUZZ_CHECK(e.name == m.name);
    FUZZ_CHECK(e.file_type == m.file_type && e.flags == m.flags && e.method == 0);
    FUZZ_CHECK(e.compressed_size == m.data.size() && e.original_size == m.data.size());
    FUZZ_CHECK(e.crc == archive_writers::crc_of(m.data));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 'W') {
    FuzzedDataProvider in(data + 1, size - 1);
    check_written(in);
    return 0;
  }
  std::string bytes;
  const bool raw = size > 0 && data[0] == 'R';
  if (raw) {
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    FuzzedDataProvider in(data, size);
    bytes = archive_from_recipe(in);
  }

  const extract::StringSource source(bytes);
  const std::uint64_t start = raw ? extract::find_archive_start(source).offset : 0;
  std::vector<extract::ArjEntry> entries;
  std::string error;
  const bool ok = extract::read_arj_headers(source, start, entries, error);
  FUZZ_CHECK(ok || !error.empty());
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const extract::ArjEntry& e = entries[i];
    FUZZ_CHECK(e.number == static_cast<long>(i + 1));
    FUZZ_CHECK(e.name.find('\0') == std::string::npos);
    packed += e.compressed_size;
    FUZZ_CHECK(packed <= bytes.size());
  }
  return 0;
}
