// Stored and deflated zip members read from the archive's bytes alone: the
// archive is given as bytes and no descriptor at all, so nothing but our
// own walk and zlib can have read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive_writers/zip_writer.h"
#include "byte_source.h"
#include "inflate_reader.h"
#include "little_endian.h"
#include "member_check.h"
#include "readers.h"
#include "zip.h"

namespace extract {
namespace {

using archive_writers::ZipMember;

constexpr int kNoDescriptor = -1;

// The same archive with its central directory's records in reverse order:
// the members' order in the file is unchanged.
std::string reverse_central_directory(const std::string& zip) {
  const auto* p = reinterpret_cast<const unsigned char*>(zip.data());
  const std::size_t end = zip.size() - 22;
  const auto cd_size = static_cast<std::size_t>(load_le(p + end + 12, 4));
  const auto cd_at = static_cast<std::size_t>(load_le(p + end + 16, 4));
  std::vector<std::string> records;
  for (std::size_t i = cd_at; i < cd_at + cd_size;) {
    const auto len = static_cast<std::size_t>(46 + load_le(p + i + 28, 2) + load_le(p + i + 30, 2) + load_le(p + i + 32, 2));
    records.push_back(zip.substr(i, len));
    i += len;
  }
  std::reverse(records.begin(), records.end());
  std::string out = zip.substr(0, cd_at);
  for (const auto& r : records) out += r;
  return out + zip.substr(end);
}

TEST(ZipDirect, StoredAndDeflatedMembersAreReadFromTheBytesInTheFilesOrder) {
  const std::string desc = "Juego de naves\r\n" + std::string(3000, '*') + "\r\n";
  const auto deflated = [](std::string name, std::string data) {
    return ZipMember{std::move(name), std::move(data), ZipMember::Method::kDeflate};
  };
  ZipMember utf8 = deflated("M\xC3\xBAsica/FILE_ID.DIZ", "in UTF-8");
  utf8.utf8 = true;
  const struct {
    const char* what;
    std::string bytes;
    std::string want;
  } kCases[] = {
      // No locale is needed for a name flagged as UTF-8.
      {"in a folder named in UTF-8", archive_writers::zip_archive({{"README", "r"}, utf8}), "in UTF-8"},
      {"stored", archive_writers::zip_archive({{"README", "r"}, {"FILE_ID.DIZ", desc}}), desc},
      {"deflated", archive_writers::zip_archive({deflated("README", "r"), deflated("file_id.diz", desc)}), desc},
      {"top level after a folder", archive_writers::zip_archive({deflated("A/FILE_ID.DIZ", "folder"), {"FILE_ID.DIZ", "top"}}),
       "top"},
      // The first in the file wins, whatever the directory lists first.
      {"directory in another order",
       reverse_central_directory(archive_writers::zip_archive({deflated("FILE_ID.DIZ", "first"), {"file_id.diz", "second"}})),
       "first"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome out = extract_zip(kNoDescriptor, StringSource(c.bytes), 0, "file_id.diz");
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.bytes, c.want);
  }
  const Outcome none = extract_zip(kNoDescriptor, StringSource(archive_writers::zip_archive({{"README", "r"}})), 0,
                                   "file_id.diz");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, "no such member");
}

TEST(InflateReader, GivesOnlyAWholeStreamAndStopsPastTheReadCap) {
  const std::string desc = "Una descripcion\r\n" + std::string(5000, 'x');
  const std::string packed = archive_writers::deflate_raw(desc);
  const std::string bomb = archive_writers::zero_bomb("B", 1u << 30).raw;
  const struct {
    const char* what;
    std::string bytes;
    std::uint64_t packed_size;
    ZipData kind;
    const char* error;  // empty: the reading went to the end
    bool too_big = false;
  } kCases[] = {
      {"deflated", packed, packed.size(), ZipData::kDeflated, ""},
      {"stored", desc, desc.size(), ZipData::kStored, ""},
      {"deflated, cut", packed, packed.size() / 2, ZipData::kDeflated, "the deflated data end before the member does"},
      {"not deflate at all", std::string(64, '\xFF'), 64, ZipData::kDeflated, "damaged member: invalid block type"},
      {"stored, past the file's end", desc, desc.size() + 1, ZipData::kStored, "archive truncated"},
      {"inflates to a gigabyte", bomb, bomb.size(), ZipData::kDeflated, "", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const StringSource src(c.bytes);
    MemberData data;
    const ReaderRun run = inflate_reader(src, 0, c.packed_size, c.kind).run(data);
    EXPECT_EQ(run.error, c.error);
    if (c.too_big) {
      EXPECT_TRUE(data.stopped());
      EXPECT_EQ(verify(data, MemberCheck{std::uint64_t{1} << 30, 0, std::nullopt}), too_big_to_check());
    } else if (run.error.empty()) {
      EXPECT_EQ(data.kept(), desc);
    }
  }
}

}  // namespace
}  // namespace extract
