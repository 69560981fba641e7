// The extractor's own walk over RAR 4.x and RAR 5 headers over arbitrary
// bytes. Whatever the bytes, the walk must end, read nothing outside the
// archive, and give only entries that lie inside it: numbered 0, 1, 2... in
// order, their data within the file, no more than the bytes could hold.
// The first input byte picks the form of the rest: 0 and 1, the bytes as
// they are behind a RAR 4.x or RAR 5 signature; 2 and 3, a recipe of blocks
// that the walk must take past their CRCs (which would stop a fuzzer at the
// first header): each block's type, flags and body from the input, framed
// with its true size and CRC. The Unicode name decoder gets the bytes too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_writers/little_endian.h"
#include "byte_source.h"
#include "fuzz_check.h"
#include "rar_headers.h"
#include "rar_unicode_name.h"

namespace {

using archive_writers::crc_of;
using archive_writers::put16;
using archive_writers::put32;
using archive_writers::put_vint;

// RAR 4: type, flags and body from the input, the size and CRC16 true;
// then, as the input says, some data bytes after the block.
std::string rar4_recipe(FuzzedDataProvider& in) {
  std::string out("Rar!\x1a\x07\x00", 7);
  while (in.remaining_bytes() > 0) {
    std::string block;
    block += static_cast<char>(in.PickValueInArray<unsigned char>({0x73, 0x74, 0x75, 0x7A, 0x7B, 0x78}));
    put16(block, in.ConsumeIntegral<std::uint16_t>());
    const std::string body = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 300));
    put16(block, static_cast<std::uint32_t>(body.size() + 7));
    block += body;
    std::string framed;
    put16(framed, crc_of(block) & 0xFFFF);
    out += framed + block;
    out += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  }
  return out;
}

// RAR 5: each header's bytes from the input, framed with its true vint size
// and CRC32; then some data bytes.
std::string rar5_recipe(FuzzedDataProvider& in) {
  std::string out("Rar!\x1a\x07\x01\x00", 8);
  while (in.remaining_bytes() > 0) {
    std::string header;
    put_vint(header, in.ConsumeIntegralInRange<unsigned>(1, 5));
    header += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 300));
    std::string sized;
    put_vint(sized, header.size());
    sized += header;
    put32(out, crc_of(sized));
    out += sized;
    out += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string bytes;
  FuzzedDataProvider in(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: bytes = std::string("Rar!\x1a\x07\x00", 7) + rest; break;
    case 1: bytes = std::string("Rar!\x1a\x07\x01\x00", 8) + rest; break;
    case 2: bytes = rar4_recipe(in); break;
    default: bytes = rar5_recipe(in); break;
  }
  const extract::StringSource source(bytes);
  extract::RarArchive arc;
  const bool whole = extract::read_rar_headers(source, 0, arc);
  FUZZ_CHECK(whole || !arc.error.empty());
  // Every file header takes at least 7 bytes.
  FUZZ_CHECK(arc.entries.size() * 7 <= bytes.size());
  for (std::size_t i = 0; i < arc.entries.size(); ++i) {
    const extract::RarEntry& e = arc.entries[i];
    FUZZ_CHECK(e.index == static_cast<long>(i));
    FUZZ_CHECK(e.data_offset <= bytes.size() && e.packed_size <= bytes.size() - e.data_offset);
  }
  extract::rar_signature_at(source, 0);
  extract::rar_unicode_name(rest);
  return 0;
}
