// The extractor's own walk over RAR 4.x and RAR 5 headers over arbitrary
// bytes. Whatever the bytes, the walk must end, read nothing outside the
// archive, and give only entries that lie inside it: numbered 0, 1, 2... in
// order, their data within the file, no more than the bytes could hold.
// The first input byte picks the form of the rest: 0 and 1, the bytes as
// they are behind a RAR 4.x or RAR 5 signature; 2 and 3, a recipe of blocks
// that the walk must take past their CRCs (which would stop a fuzzer at the
// first header): each block's type, flags and body from the input, framed
// with its true size and CRC; 4 and 5, members (names, data, folder, solid,
// volume and encryption flags) that the test suite's RAR 4 or RAR 5 writer
// writes: the walk must give back exactly those members, their data where
// it stands, or, the archive cut short anywhere, exactly those that lie
// wholly before the cut. The Unicode name decoder gets the bytes too.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_writers/little_endian.h"
#include "archive_writers/rar_writer.h"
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

// A sound archive of the writer's, read back whole, then cut short.
void check_written(FuzzedDataProvider& in, bool rar5) {
  using archive_writers::RarMember;
  std::vector<RarMember> members(in.ConsumeIntegralInRange(0, 6));
  for (RarMember& m : members) {
    m.name = in.ConsumeRandomLengthString(120);
    m.data = in.ConsumeRandomLengthString(3000);
    m.kind = in.ConsumeIntegralInRange(0, 5) == 0 ? RarMember::Kind::kFolder : RarMember::Kind::kFile;
    m.solid = in.ConsumeBool();
    m.continued_from = in.ConsumeIntegralInRange(0, 5) == 0;
    m.continued_in = in.ConsumeIntegralInRange(0, 5) == 0;
    m.encrypted = in.ConsumeIntegralInRange(0, 5) == 0;
  }
  const std::string whole = rar5 ? archive_writers::rar5_archive(members) : archive_writers::rar4_archive(members);
  const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, whole.size());

  std::vector<std::size_t> ends;  // where each member's data ends
  {
    const extract::StringSource source(whole);
    extract::RarArchive arc;
    FUZZ_CHECK(extract::read_rar_headers(source, 0, arc) && arc.error.empty());
    FUZZ_CHECK(arc.rar5 == rar5 && !arc.solid && !arc.volume && !arc.headers_encrypted);
    FUZZ_CHECK(arc.entries.size() == members.size());
    for (std::size_t i = 0; i < arc.entries.size(); ++i) {
      const extract::RarEntry& e = arc.entries[i];
      const RarMember& m = members[i];
      const bool folder = m.kind == RarMember::Kind::kFolder;
      const std::string data = folder ? "" : m.data;
      FUZZ_CHECK(e.index == static_cast<long>(i) && e.name == m.name);
      FUZZ_CHECK(e.kind == (folder ? extract::RarEntry::Kind::kFolder : extract::RarEntry::Kind::kFile));
      FUZZ_CHECK(e.solid == m.solid && e.continued_from == m.continued_from && e.continued_in == m.continued_in);
      FUZZ_CHECK(e.encrypted == m.encrypted);
      FUZZ_CHECK(e.stored && e.packed_size == data.size() && e.unpacked_size == data.size());
      FUZZ_CHECK(e.crc == archive_writers::crc_of(data));
      FUZZ_CHECK(e.data_offset <= whole.size() && whole.compare(e.data_offset, data.size(), data) == 0);
      ends.push_back(e.data_offset + data.size());
    }
  }

  const std::string bytes = whole.substr(0, cut);
  const extract::StringSource source(bytes);
  extract::RarArchive arc;
  const bool ok = extract::read_rar_headers(source, 0, arc);
  FUZZ_CHECK(ok || !arc.error.empty());
  // Cut where a member's data ends, nothing is missing.
  if (std::find(ends.begin(), ends.end(), cut) != ends.end()) FUZZ_CHECK(ok);
  const auto before_cut =
      static_cast<std::size_t>(std::count_if(ends.begin(), ends.end(), [&](std::size_t end) { return end <= cut; }));
  FUZZ_CHECK(arc.entries.size() == before_cut);
  for (std::size_t i = 0; i < arc.entries.size(); ++i) {
    FUZZ_CHECK(arc.entries[i].name == members[i].name &&
               arc.entries[i].data_offset + arc.entries[i].packed_size == ends[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string bytes;
  FuzzedDataProvider in(data + 1, size - 1);
  if (data[0] % 6 >= 4) {
    check_written(in, data[0] % 6 == 5);
    return 0;
  }
  switch (data[0] % 6) {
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
