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
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_format.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
