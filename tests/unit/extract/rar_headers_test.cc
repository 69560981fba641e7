#include "rar_headers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "archive_writers/rar_writer.h"

namespace extract {
namespace {

using archive_writers::RarMember;

std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(RarHeaders, GivesEachFileHeadersCrcInOrderForBothFormats) {
  const std::vector<RarMember> members = {
      {"DOCS", "", RarMember::Kind::kFolder}, {"DOCS/FILE_ID.DIZ", "desc"}, {"LINK", "/etc", RarMember::Kind::kSymlink}};
  for (const bool five : {false, true}) {
    SCOPED_TRACE(five ? "rar5" : "rar4");
    const std::string bytes = five ? archive_writers::rar5_archive(members) : archive_writers::rar4_archive(members);
    for (const std::string& prefix : {std::string(), std::string(5000, 'S')}) {
      std::vector<RarFileCrc> files;
      ASSERT_TRUE(read_rar_file_crcs(StringSource(prefix + bytes), files));
      ASSERT_EQ(files.size(), 3u);
      EXPECT_EQ(files[1].crc, crc_of("desc"));
    }
  }
}

TEST(RarHeaders, CutOrLyingHeadersStopTheWalk) {
  for (const bool five : {false, true}) {
    SCOPED_TRACE(five ? "rar5" : "rar4");
    const std::vector<RarMember> members = {{"A", std::string(100, 'a')}, {"B", "b"}};
    const std::string bytes = five ? archive_writers::rar5_archive(members) : archive_writers::rar4_archive(members);
    std::vector<RarFileCrc> files;
    EXPECT_FALSE(read_rar_file_crcs(StringSource(bytes.substr(0, bytes.size() - 40)), files));
    EXPECT_EQ(files.size(), 1u);
    EXPECT_FALSE(read_rar_file_crcs(StringSource("not a rar archive"), files));
  }
  // A RAR 4 file header whose packed size runs past the end.
  std::string lying = archive_writers::rar4_archive({{"A", "aaaa"}});
  lying[7 + 13 + 7 + 3] = '\x7F';
  std::vector<RarFileCrc> files;
  EXPECT_FALSE(read_rar_file_crcs(StringSource(lying), files));
}

}  // namespace
}  // namespace extract
