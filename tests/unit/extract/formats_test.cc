/*
 * Holds the format table to its own promises, so that a new row or format cannot be added halfway.
 * The first test walks the rows and tries each one's lookups, probe and command line against small
 * archives from samples(). The second compares the table's program names with the directory of
 * installed tools. A format added to the table needs a sample here too, or the first test stops at
 * it.
 */
#include "formats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>

#include "archive_format.h"
#include "archive_writers/arj_writer.h"
#include "archive_writers/rar_writer.h"
#include "archive_writers/zip_writer.h"
#include "request.h"
#include "support/extract_fixtures.h"
#include "support/test_files.h"

namespace extract {
namespace {

// One archive of each format the table names.
std::map<ArchiveFormat, std::string> samples() {
  return {{ArchiveFormat::kZip, archive_writers::zip_archive({{"FILE_ID.DIZ", "d"}})},
          {ArchiveFormat::kRar4, archive_writers::rar4_archive({{"FILE_ID.DIZ", "d"}})},
          {ArchiveFormat::kRar5, archive_writers::rar5_archive({{"FILE_ID.DIZ", "d"}})},
          {ArchiveFormat::kArj, archive_writers::arj_archive({{"FILE_ID.DIZ", "d"}})}};
}

TEST(FormatTable, EveryRowIsCompleteAndProbesItsOwnFormatsOnly) {
  const auto archives = samples();
  // Both sets live across all rows, so a program or format repeated in a later row fails to
  // insert.
  std::set<std::string_view> programs;
  std::set<ArchiveFormat> formats;
  for (const FormatRow& row : format_table()) {
    SCOPED_TRACE(std::string(row.program));
    EXPECT_TRUE(programs.insert(row.program).second) << "a program name twice";
    EXPECT_FALSE(row.own.empty());
    EXPECT_NE(row.lead, '\0');
    ASSERT_NE(row.probe, nullptr);
    ASSERT_NE(row.extract, nullptr);
    ASSERT_FALSE(row.variants.empty());
    // Addresses are compared, not contents: both lookups must lead to this very row of the table.
    EXPECT_EQ(&row_for(row.tool), &row);
    EXPECT_EQ(row_for_program(row.program), &row);
    for (const FormatVariant& v : row.variants) {
      SCOPED_TRACE(std::string(v.display));
      EXPECT_TRUE(formats.insert(v.format).second) << "a format in two rows";
      EXPECT_EQ(format_name(v.format), v.display);
      const auto sample = archives.find(v.format);
      ASSERT_NE(sample, archives.end()) << "no sample archive for this format in the test";
      // The row's lead is the first byte of its archives, so each variant in a row has to begin
      // with the same byte.
      ASSERT_EQ(static_cast<char>(sample->second[0]), row.lead);
      // Found by its own probe, whole and behind a self-extractor's program.
      EXPECT_EQ(row.probe(StringSource(sample->second), 0), v.format);
      EXPECT_EQ(find_archive_start(StringSource(sample->second)).format, v.format);
      // With 2048 bytes of program in front, the archive must be reported at offset 2048, not at
      // 0.
      const ArchiveStart behind = find_archive_start(StringSource(support::dos_program(2048, "") + sample->second));
      EXPECT_EQ(behind.format, v.format);
      EXPECT_EQ(behind.offset, 2048u);
    }
    for (const auto& [format, bytes] : archives) {
      // A row may read several formats, so its probe is tried on the samples of the formats it
      // does not read and must claim none of them.
      if (!row.reads(format)) {
        EXPECT_EQ(row.probe(StringSource(bytes), 0), ArchiveFormat::kUnknown);
      }
    }
    // The call it answers to.
    std::vector<std::string> args{std::string(row.program)};
    // Some programs take a command word before the archive, as in "arj e A file_id.diz"; others,
    // such as pkunzip, have none and go straight to the archive.
    if (!row.command.empty()) args.emplace_back(row.command);
    args.insert(args.end(), {"A", "file_id.diz"});
    Request req;
    std::string error;
    EXPECT_TRUE(parse_request(args, req, error)) << error;
    EXPECT_EQ(req.tool, row.tool);
    EXPECT_EQ(req.archive, "A");
  }
}

// The first row's program is the real executable and the other names are links to it, so the order
// of the table matters here.
TEST(FormatTable, TheToolDirectoryHoldsTheTablesNamesAndNoOther) {
  std::set<std::string> want;
  for (const FormatRow& row : format_table()) want.insert(std::string(row.program));
  const auto listed = support::list_dir(ROTULIX_TOOL_DIR);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), want);
  for (const auto& name : want) {
    SCOPED_TRACE(name);
    const std::string path = std::string(ROTULIX_TOOL_DIR) + "/" + name;
    // readlink writes no NUL at the end; the zeroed buffer and the size of one less keep the
    // target a valid C string.
    char target[64] = {};
    if (name == format_table()[0].program) {
      EXPECT_EQ(::readlink(path.c_str(), target, sizeof target - 1), -1) << "the program itself, not a link";
    } else {
      ASSERT_GT(::readlink(path.c_str(), target, sizeof target - 1), 0);
      // The link holds the bare program name, with no folder, so it still resolves when the
      // directory is moved as a whole.
      EXPECT_STREQ(target, std::string(format_table()[0].program).c_str());
    }
  }
}

}  // namespace
}  // namespace extract
