/*
 * Runs read_arj_headers on archives built in memory by the arj_writer helpers, with no arj program
 * involved. Well-formed archives go through parse_ok, which expects success and hands back the
 * entries for the tests to compare field by field. Damaged ones are given to the reader directly,
 * and three results are checked together: the false return, a non-empty error and the number of
 * entries kept from before the damage.
 */
#include "arj_headers.h"

#include <gtest/gtest.h>

#include "archive_writers/arj_writer.h"

namespace extract {
namespace {

using archive_writers::arj_archive;
using archive_writers::arj_block;
using archive_writers::arj_local_header_bytes;
using archive_writers::ArjMember;

// A failure here is an EXPECT, so the caller still gets whatever entries were read; callers that
// index the result assert its size first.
std::vector<ArjEntry> parse_ok(const std::string& bytes) {
  std::vector<ArjEntry> entries;
  std::string error;
  EXPECT_TRUE(read_arj_headers(StringSource(bytes), 0, entries, error)) << error;
  return entries;
}

TEST(ArjHeaders, ListsEveryEntryWithItsNumberNameTypeSizeAndCrc) {
  const auto entries = parse_ok(arj_archive({{"README.TXT", "hello"},
                                             {"DOCS", "", 3},
                                             {"DOCS/FILE_ID.DIZ", "Line one\r\n"},
                                             {"LINK", "/etc/passwd", 6}}));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].number, 1);
  EXPECT_EQ(entries[0].name, "README.TXT");
  EXPECT_EQ(entries[0].original_size, 5u);
  EXPECT_EQ(entries[0].crc, 0x3610A686u);  // CRC32 of "hello"
  EXPECT_TRUE(entries[0].regular());
  EXPECT_FALSE(entries[1].regular());
  EXPECT_EQ(entries[2].number, 3);
  EXPECT_EQ(entries[2].name, "DOCS/FILE_ID.DIZ");
  EXPECT_EQ(entries[2].compressed_size, 10u);
  EXPECT_FALSE(entries[3].regular());
}

TEST(ArjHeaders, ReadsTheFlagsThatSayAMemberIsOnlyPartOfAFile) {
  ArjMember from{"A", "1"}, into{"B", "2"}, garbled{"C", "3"};
  from.flags = 0x08;  // its header then carries the position it starts at
  into.flags = 0x04;
  garbled.flags = 0x01;
  const auto entries = parse_ok(arj_archive({from, into, garbled, {"D", "4"}}));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].continued_from());
  // The extra position field makes this header longer than the others, so the right name shows
  // that the reader looked for it after that field.
  EXPECT_EQ(entries[0].name, "A");
  EXPECT_TRUE(entries[1].continued_in());
  EXPECT_TRUE(entries[2].garbled());
  EXPECT_FALSE(entries[3].continued_from() || entries[3].continued_in() || entries[3].garbled());
}

TEST(ArjHeaders, AcceptsAnArchiveWithoutItsEndMarker) {
  std::string bytes = arj_archive({{"A", "1"}, {"B", "2"}});
  // The end marker is the two ID bytes and a zero size, four bytes in all.
  bytes.resize(bytes.size() - 4);
  EXPECT_EQ(parse_ok(bytes).size(), 2u);
}

TEST(ArjHeaders, DamagedOrLyingHeadersEndTheReadingWithAnError) {
  const std::string good = arj_archive({{"A.TXT", "alpha"}, {"FILE_ID.DIZ", "desc"}});
  // The search starts at 2 to pass over the ID at the very front; the next ID found opens the
  // first local header, so everything before it is the main header.
  const std::string main_block = good.substr(0, good.find("\x60\xEA", 2));
  const ArjMember first{"A.TXT", "alpha"};
  const std::string first_entry = arj_block(arj_local_header_bytes(first, 5)) + "alpha";

  std::string flipped = good;
  flipped[main_block.size() + 12] ^= 0x01;  // a byte of the first local header

  std::string no_nul = arj_local_header_bytes(first, 5);
  // Drops the NUL of the name and that of the empty comment after it. The cut comes before
  // arj_block wraps the header, so the block is built around the shortened bytes.
  no_nul.resize(no_nul.size() - 2);  // name runs to the end of the header

  std::string huge_size("\x60\xEA", 2);
  // Little-endian: 0x0A29 is 2601, one more than the largest size allowed.
  huge_size += std::string("\x29\x0A", 2);  // basic header of 2601 bytes

  std::string runaway_ext = arj_block(arj_local_header_bytes(first, 5));
  // The block ends in the two-byte size of the first extended header; 0xFFFF put in its place
  // claims 65535 bytes where five follow at most.
  runaway_ext.resize(runaway_ext.size() - 2);
  runaway_ext += std::string("\xFF\xFF", 2);  // extended header past the end

  std::string short_first = arj_local_header_bytes(first, 5);
  short_first[0] = '\x10';  // first header size below the fixed fields

  const struct {
    const char* what;
    std::string bytes;
    // Entries read in full before the damage stay in the list. The last case drops 6 bytes, the
    // 4-byte end marker and half of "desc", so A.TXT is kept and FILE_ID.DIZ is not.
    std::size_t kept;
  } kCases[] = {
      {"empty file", "", 0},
      {"a zip archive", std::string("PK\x03\x04", 4) + std::string(40, '\0'), 0},
      {"local header CRC wrong", flipped, 0},
      {"name without its NUL", main_block + arj_block(no_nul), 0},
      {"basic header over 2600 bytes", main_block + huge_size, 0},
      {"first header size too small", main_block + arj_block(short_first), 0},
      {"compressed size past the end",
       main_block + arj_block(arj_local_header_bytes(first, 0xFFFFFFF0u)) + "alpha", 0},
      {"extended header past the end", main_block + runaway_ext, 0},
      {"cut inside the second header", good.substr(0, main_block.size() + first_entry.size() + 9), 1},
      {"cut inside the second member's data", good.substr(0, good.size() - 6), 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<ArjEntry> entries;
    std::string error;
    EXPECT_FALSE(read_arj_headers(StringSource(c.bytes), 0, entries, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(entries.size(), c.kept);
  }
}

}  // namespace
}  // namespace extract
