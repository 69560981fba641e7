/*
 * Builds zips in memory and checks what read_zip_headers lists from them and how zip_end_record
 * judges the end record it finds. The two answers go together: an own end record leads to the
 * central directory, while a foreign one or none leaves the local headers as the source. The
 * second argument of both is where the zip starts in the bytes.
 */
#include "zip_headers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "archive_writers/zip_writer.h"

namespace extract {
namespace {

using archive_writers::ZipMember;

std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(ZipHeaders, GivesNamesMethodsSizesAndCrcsFromTheCentralDirectory) {
  // The size and CRC expected below are those of the unpacked text, though the member is stored as
  // method 1.
  ZipMember utf8{"M\xC3\xBAsica/FILE_ID.DIZ", "desc", ZipMember::Method::kShrink};
  utf8.utf8 = true;
  const std::string bytes = archive_writers::zip_archive({{"README", "hello"}, utf8});
  ZipArchive zip;
  ASSERT_TRUE(read_zip_headers(StringSource(bytes), 0, zip));
  EXPECT_TRUE(zip.central);
  ASSERT_EQ(zip.entries.size(), 2u);
  EXPECT_EQ(zip.entries[0].name, "README");
  EXPECT_EQ(zip.entries[0].utf8_name, "");
  EXPECT_EQ(zip.entries[0].local_offset, 0u);
  const ZipEntry& e = zip.entries[1];
  EXPECT_EQ(e.utf8_name, "M\xC3\xBAsica/FILE_ID.DIZ");
  EXPECT_EQ(e.method, 1);
  EXPECT_EQ(e.size, 4u);
  EXPECT_EQ(e.crc, crc_of("desc"));
  // A local header opens with these four bytes, so this proves the offset without fixing its
  // value.
  EXPECT_EQ(bytes.substr(static_cast<std::size_t>(e.local_offset), 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(zip_end_record(StringSource(bytes), 0), ZipEnd::kOwn);
}

// Cut short, an archive has no end record of its own: its local headers
// give the members that lie wholly before the cut. An end record near the
// cut then belongs to a zip it holds.
TEST(ZipHeaders, AnArchiveCutShortIsReadFromItsLocalHeaders) {
  const std::string inner = archive_writers::zip_archive({{"FILE_ID.DIZ", "inner"}});
  // BIG's 5000 bytes outlast the 3000 cut off, so that cut falls in its data and leaves two whole
  // members. The end record still found is the one inside IN.ZIP. Cutting 10 bytes into IN.ZIP
  // loses that as well, leaving one member.
  const std::string whole = archive_writers::zip_archive(
      {{"FILE_ID.DIZ", "outer", ZipMember::Method::kShrink}, {"IN.ZIP", inner}, {"BIG", std::string(5000, 'b')}});
  const struct {
    const char* what;
    std::string bytes;
    ZipEnd end;
    std::size_t members;
  } kCases[] = {
      {"cut in the last member", whole.substr(0, whole.size() - 3000), ZipEnd::kForeign, 2},
      {"cut right after the zip it holds", whole.substr(0, whole.find(inner) + inner.size()), ZipEnd::kForeign, 2},
      {"cut in the zip it holds", whole.substr(0, whole.find(inner) + 10), ZipEnd::kNone, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const StringSource src(c.bytes);
    EXPECT_EQ(zip_end_record(src, 0), c.end);
    ZipArchive zip;
    ASSERT_TRUE(read_zip_headers(src, 0, zip));
    EXPECT_FALSE(zip.central);
    ASSERT_EQ(zip.entries.size(), c.members);
    EXPECT_EQ(zip.entries[0].name, "FILE_ID.DIZ");
    EXPECT_EQ(zip.entries[0].crc, crc_of("outer"));
    EXPECT_EQ(zip.entries[0].method, 1);
  }
}

TEST(ZipHeaders, ASelfExtractorsProgramShiftsTheDirectory) {
  const std::string program(3000, 'M');
  const std::string bytes = program + archive_writers::zip_archive({{"FILE_ID.DIZ", "d"}});
  const StringSource src(bytes);
  // The directory's offset counts from the zip's own start. Counted from 3000 it lands on the
  // directory; counted from 0 it falls 3000 bytes short, and the same end record is foreign.
  EXPECT_EQ(zip_end_record(src, 3000), ZipEnd::kOwn);
  EXPECT_EQ(zip_end_record(src, 0), ZipEnd::kForeign);
  ZipArchive zip;
  ASSERT_TRUE(read_zip_headers(src, 3000, zip));
  ASSERT_EQ(zip.entries.size(), 1u);
  EXPECT_EQ(zip.entries[0].local_offset, 3000u);
}

}  // namespace
}  // namespace extract
