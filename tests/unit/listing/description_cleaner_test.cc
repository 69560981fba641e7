// The cleaning rules, through the program's own reader: the lines are a
// file_id.diz (CR LF line ends) that read_description makes a listing line
// of, over an in-memory disk.
#include "listing/description_cleaner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/machine.h"
#include "base/trap_model.h"
#include "listing/description_reader.h"
#include "listing/run_state.h"
#include "support/fake_display.h"
#include "support/memory_host.h"
#include "support/cleaning_cases.h"

namespace listing {
namespace {

std::string x(std::size_t n, char c = 'x') { return std::string(n, c); }
std::string b(int code) { return std::string(1, static_cast<char>(code)); }

// The description read_description writes after "GAME.ZIP " for a
// file_id.diz of these lines.
std::string clean_description(const std::vector<std::string>& lines) {
  support::MemoryFileSystem fs;
  support::NoProcesses processes;
  support::QuietConsoleLink link;
  std::string diz;
  for (const std::string& line : lines) diz += line + "\r\n";
  fs.files["file_id.diz"] = diz;
  fs.files["listabbs.txt"] = "";
  base::Machine files(fs, processes, link);
  support::FakeStreams streams(false, false);
  base::Console console(nullptr, nullptr, streams);
  base::TrapModel traps;
  RunState state;
  Services services{console, files, traps, state};
  files.table.open_file("listabbs.txt", kListingFile, base::FileMode::kAppend);
  read_description(services, "GAME.ZIP");
  files.table.close_all_files();
  EXPECT_EQ(fs.files.count("file_id.diz"), 0u);
  const std::string& written = fs.files.at("listabbs.txt");
  if (!written.starts_with("GAME.ZIP ") || !written.ends_with("\r\n")) return "(no listing line: " + written + ")";
  return written.substr(9, written.size() - 11);
}

// The cases are shared with the description fuzz target's model.
TEST(DescriptionCleaner, FollowsTheCleaningRules) {
  for (const auto& c : support::cleaning_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clean_description(c.lines), c.want);
  }
}

TEST(DescriptionCleaner, StopsOnceMoreThan999CharactersAreCollected) {
  for (const auto& c : support::collect_limit_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clean_description(c.lines), c.want);
  }
}

TEST(DescriptionCleaner, LinesGivenInPiecesCleanAsWholeLines) {
  // A line read piece by piece, split anywhere (between a graphic character
  // and what decides it, inside runs of blanks), cleans as the whole line.
  std::vector<support::CleaningCase> cases = support::cleaning_cases();
  for (const auto& c : support::collect_limit_cases()) cases.push_back(c);
  for (const auto& c : cases) {
    for (const std::size_t size : {1u, 2u, 3u, 7u, 1000u, 4096u}) {
      SCOPED_TRACE(c.what + ", pieces of " + std::to_string(size));
      DescriptionCollector collector;
      for (const std::string& line : c.lines) {
        if (collector.full()) break;
        for (std::size_t at = 0; at < line.size() && !collector.full(); at += size) {
          collector.add_piece(std::string_view(line).substr(at, size));
        }
        collector.end_line();
      }
      EXPECT_EQ(collector.description(), c.want);
    }
  }
}

TEST(DescriptionCleaner, LineFeedsInALineAreOrdinary) {
  // The reader ends lines at LF too; the collector itself passes them on.
  DescriptionCollector collector;
  collector.add_piece("Line one\nLine two\n");
  collector.end_line();
  EXPECT_EQ(collector.description(), "Line one\nLine two\n ");
}

TEST(DescriptionCleaner, CollectorReportsFullAndIgnoresFurtherLines) {
  DescriptionCollector collector;
  collector.add_piece(x(999));
  collector.end_line();
  EXPECT_FALSE(collector.full());
  EXPECT_EQ(collector.collected().size(), 1000u);
  collector.add_piece("yz");
  collector.end_line();
  EXPECT_TRUE(collector.full());
  EXPECT_EQ(collector.collected().size(), 1001u);
  collector.add_piece("more");
  collector.end_line();
  EXPECT_EQ(collector.collected(), x(999) + " y");
}

TEST(DescriptionCleaner, NeverCollectsMoreThan1001Characters) {
  // Every mixture of blanks, graphics and letters stays within the bound.
  const std::string pieces[] = {" ", "a", b(200), "  ", b(255) + "b", "\t"};
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    std::string line;
    for (int j = 0; j <= i % 7; ++j) line += pieces[(i * 5 + j * 3) % 6];
    lines.push_back(line);
  }
  DescriptionCollector collector;
  for (const auto& line : lines) {
    collector.add_piece(line);
    collector.end_line();
    ASSERT_LE(collector.collected().size(), 1001u);
  }
}

}  // namespace
}  // namespace listing
