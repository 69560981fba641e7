/*
 * Runs read_rar_headers on RAR 4 and RAR 5 archives built in memory by rar_writer. Sound archives
 * go through walk_ok, which expects success and returns the RarArchive with its flags and entries.
 * Where both formats should behave alike, a loop over `five` builds the same members in each. The
 * last test cuts or alters archives and checks that the walk fails, keeping the members that were
 * whole before the damage.
 */
#include "rar_headers.h"

#include <gtest/gtest.h>

#include "archive_writers/little_endian.h"
#include "archive_writers/rar_writer.h"

namespace extract {
namespace {

using archive_writers::crc_of;
using archive_writers::RarMember;
using archive_writers::RarOptions;

// The offset is where the archive starts within the bytes, as when a self-extractor's program
// comes first.
RarArchive walk_ok(const std::string& bytes, std::uint64_t offset = 0) {
  RarArchive arc;
  EXPECT_TRUE(read_rar_headers(StringSource(bytes), offset, arc)) << arc.error;
  return arc;
}

TEST(RarHeaders, GivesEachFileHeaderInOrderForBothFormats) {
  const std::vector<RarMember> members = {
      {"DOCS", "", RarMember::Kind::kFolder}, {"DOCS/FILE_ID.DIZ", "desc"}, {"LINK", "/etc", RarMember::Kind::kSymlink}};
  for (const bool five : {false, true}) {
    SCOPED_TRACE(five ? "rar5" : "rar4");
    const std::string bytes = five ? archive_writers::rar5_archive(members) : archive_writers::rar4_archive(members);
    // Read once from the start and once behind 5000 other bytes, to show that the results do not
    // depend on where the archive begins.
    for (const std::string& prefix : {std::string(), std::string(5000, 'S')}) {
      const RarArchive arc = walk_ok(prefix + bytes, prefix.size());
      EXPECT_EQ(arc.rar5, five);
      ASSERT_EQ(arc.entries.size(), 3u);
      EXPECT_EQ(arc.entries[0].kind, RarEntry::Kind::kFolder);
      const RarEntry& desc = arc.entries[1];
      // Indexes count from 0 and include folders, so the file after DOCS is 1.
      EXPECT_EQ(desc.index, 1);
      EXPECT_EQ(desc.name, "DOCS/FILE_ID.DIZ");
      EXPECT_EQ(desc.crc, crc_of("desc"));
      EXPECT_EQ(desc.unpacked_size, 4u);
      EXPECT_TRUE(desc.stored && desc.regular());
      // data_offset counts from the start of the source, prefix included, not from the start of
      // the archive.
      EXPECT_EQ((prefix + bytes).substr(static_cast<std::size_t>(desc.data_offset), 4), "desc");
      EXPECT_EQ(arc.entries[2].kind, RarEntry::Kind::kLink);
    }
  }
}

// RAR 1.5-2.x put comment blocks inside the main and file headers and left
// them out of those headers' CRCs; RAR 2.0 flags solid members one by one.
TEST(RarHeaders, ReadsOldCommentBlocksSolidAndVolumeFlags) {
  RarMember first{"README", "r"}, second{"FILE_ID.DIZ", "d"};
  first.comment = "file comment";
  second.solid = true;
  // Giving packed bytes makes this member a compressed one of version 20, which is why it is
  // expected not to be stored.
  second.packed = archive_writers::rar20_literals("d");
  const RarArchive arc =
      walk_ok(archive_writers::rar4_archive({first, second}, RarOptions{"archive comment", true, true}));
  EXPECT_TRUE(arc.comment_in_header && arc.solid && arc.volume);
  ASSERT_EQ(arc.entries.size(), 2u);
  EXPECT_TRUE(arc.entries[0].comment_in_header);
  // The archive as a whole is flagged solid, yet this member is not: the two flags are read
  // separately.
  EXPECT_FALSE(arc.entries[0].solid);
  EXPECT_TRUE(arc.entries[1].solid);
  EXPECT_FALSE(arc.entries[1].stored);
  EXPECT_EQ(arc.entries[1].version, 20u);
  EXPECT_EQ(arc.entries[1].name, "FILE_ID.DIZ");
}

TEST(RarHeaders, DecodesRar4UnicodeNames) {
  RarMember m{"M?SICA/FILE_ID.DIZ", "d"};
  // The header carries both forms of the name. The plain one keeps its ? in name, and the decoded
  // one goes to utf8_name, where the bytes C3 BA are one accented letter.
  m.unicode_name = "M\xC3\xBAsica/FILE_ID.DIZ";
  const RarArchive arc = walk_ok(archive_writers::rar4_archive({m}));
  ASSERT_EQ(arc.entries.size(), 1u);
  EXPECT_EQ(arc.entries[0].name, "M?SICA/FILE_ID.DIZ");
  EXPECT_EQ(arc.entries[0].utf8_name, "M\xC3\xBAsica/FILE_ID.DIZ");
}

TEST(RarHeaders, ReadsRar5RecordsThatMakeAMemberOtherThanItsData) {
  RarMember crypt{"A", "ciphertext"}, hashed{"B", "hashed"}, split{"C", "part"};
  crypt.encrypted = true;
  hashed.check = RarMember::Check::kBlake2sp;
  split.continued_in = true;
  // Both point at B but are told apart: a file copy keeps its source in copy_of, while a hard link
  // is reported as kLink, like a symbolic link.
  const RarMember copy{"D", "B", RarMember::Kind::kFileCopy}, hard{"E", "B", RarMember::Kind::kHardLink};
  const RarArchive arc = walk_ok(archive_writers::rar5_archive({crypt, hashed, split, copy, hard}));
  ASSERT_EQ(arc.entries.size(), 5u);
  EXPECT_TRUE(arc.entries[0].encrypted);
  ASSERT_TRUE(arc.entries[1].blake2sp.has_value());
  const std::string want = archive_writers::blake2sp_of("hashed");
  EXPECT_EQ(std::string(arc.entries[1].blake2sp->begin(), arc.entries[1].blake2sp->end()), want);
  // The BLAKE2sp hash takes the place of the CRC, so a caller must be ready for an entry without
  // one.
  EXPECT_FALSE(arc.entries[1].crc.has_value());
  EXPECT_TRUE(arc.entries[2].continued_in);
  EXPECT_EQ(arc.entries[3].kind, RarEntry::Kind::kFileCopy);
  EXPECT_EQ(arc.entries[3].copy_of, "B");
  EXPECT_EQ(arc.entries[4].kind, RarEntry::Kind::kLink);
}

TEST(RarHeaders, CutOrLyingHeadersStopTheWalk) {
  for (const bool five : {false, true}) {
    SCOPED_TRACE(five ? "rar5" : "rar4");
    // The first member's 100 bytes are enough for a cut of 60 from the end to land inside its data
    // in both formats.
    const std::vector<RarMember> members = {{"A", std::string(100, 'a')}, {"B", "b"}};
    const std::string bytes = five ? archive_writers::rar5_archive(members) : archive_writers::rar4_archive(members);
    // Cut in the second header: the first member is whole. Cut in the first
    // member's data: it is no member at all.
    for (const auto& [cut, kept] : {std::pair{std::size_t{12}, std::size_t{1}}, std::pair{std::size_t{60}, std::size_t{0}}}) {
      SCOPED_TRACE(cut);
      RarArchive arc;
      EXPECT_FALSE(read_rar_headers(StringSource(bytes.substr(0, bytes.size() - cut)), 0, arc));
      EXPECT_EQ(arc.entries.size(), kept);
      EXPECT_EQ(arc.error, "archive truncated");
    }
    RarArchive arc;
    EXPECT_FALSE(read_rar_headers(StringSource("not a rar archive"), 0, arc));
  }
  // A RAR 4 file header whose packed size runs past the end, and one whose
  // CRC is wrong.
  std::string lying = archive_writers::rar4_archive({{"A", "aaaa"}});
  // Skips the 7-byte marker, the 13-byte main header and the 7 common bytes of the file header.
  // Byte 3 of the little-endian packed size is its highest, so 4 becomes 0x7F000004, about 2 GiB.
  lying[7 + 13 + 7 + 3] = '\x7F';
  RarArchive arc;
  EXPECT_FALSE(read_rar_headers(StringSource(lying), 0, arc));
  std::string flipped = archive_writers::rar4_archive({{"A", "aaaa"}});
  // Byte 20 of the file header lies in the file's time, which no size or offset depends on, so the
  // header's CRC is what gives the change away.
  flipped[7 + 13 + 20] ^= 0x01;
  EXPECT_FALSE(read_rar_headers(StringSource(flipped), 0, arc));
  EXPECT_TRUE(arc.entries.empty());
}

}  // namespace
}  // namespace extract
