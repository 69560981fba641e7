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

TEST(DescriptionCleaner, FollowsTheCleaningRules) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string want;
  } kCases[] = {
      {"two lines", {"Space game deluxe", "For two players"}, "Space game deluxe For two players "},
      {"no lines", {}, ""},
      {"one blank line", {""}, " "},
      {"many blank lines", {"", "   ", "", " "}, " "},
      {"graphic characters only", {b(201) + b(205) + b(205) + b(187)}, " "},
      {"blank line between", {"A", "", "B"}, "A B "},
      {"blank line first", {"", "Text"}, "Text "},
      {"blanks trimmed and shrunk", {"   Hello   world   ", "  again "}, "Hello world again "},
      {"graphic run before a letter", {"abc" + b(248) + b(248) + b(248) + "def"}, "abc def "},
      {"graphic run at the end", {"abc" + b(248) + b(248)}, "abc "},
      {"graphic first", {b(219) + "abc"}, "abc "},
      {"rule around a title",
       {b(196) + b(196) + b(196) + " Title " + b(196) + b(196) + b(196)},
       "Title "},
      {"rule after a line", {"Foo", b(196) + b(196) + " Bar " + b(196) + b(196)}, "Foo Bar "},
      {"box",
       {b(201) + b(205) + b(205) + b(187), b(186) + " Title " + b(186), b(200) + b(205) + b(205) + b(188)},
       "Title "},
      {"168 is ordinary, 169 graphic", {"a" + b(168) + "b" + b(169) + "c"}, "a" + b(168) + "b c "},
      {"accented letters pass", {b(128) + b(164) + b(165) + b(130)}, b(128) + b(164) + b(165) + b(130) + " "},
      {"tab stays", {"a\tb"}, "a\tb "},
      {"tabs are not trimmed", {"\t a \t"}, "\t a \t "},
      {"graphic before a blank becomes a blank", {"a" + b(200) + " b"}, "a b "},
      {"graphic between graphic and letter", {b(200) + b(201) + "z" + b(202)}, "z "},
      {"one graphic line after text", {"Foo", b(205) + b(205)}, "Foo "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clean_description(c.lines), c.want);
  }
}

TEST(DescriptionCleaner, StopsOnceMoreThan999CharactersAreCollected) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string want;
  } kCases[] = {
      {"1,500 letters", {x(1500)}, x(1000)},
      {"999 letters then a line", {x(999), "yyyyy"}, x(999) + " y"},
      {"999 letters alone", {x(999)}, x(999) + " "},
      {"the limit counts blanks before shrinking", {x(500) + x(10, ' ') + x(500, 'y')}, x(500) + " " + x(490, 'y')},
      {"lines after the stop are not read", {x(1200), "more"}, x(1000)},
      {"998 letters then two lines", {x(998), "ab", "cd"}, x(998) + " a"},
      {"graphic characters count only as what they become",
       {x(998) + b(200) + b(200) + b(200), "z"}, x(998) + " z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clean_description(c.lines), c.want);
  }
}

TEST(DescriptionCleaner, LineFeedsInALineAreOrdinary) {
  // The reader ends lines at LF too; the collector itself passes them on.
  DescriptionCollector collector;
  collector.add_line("Line one\nLine two\n");
  EXPECT_EQ(collector.description(), "Line one\nLine two\n ");
}

TEST(DescriptionCleaner, CollectorReportsFullAndIgnoresFurtherLines) {
  DescriptionCollector collector;
  collector.add_line(x(999));
  EXPECT_FALSE(collector.full());
  EXPECT_EQ(collector.collected().size(), 1000u);
  collector.add_line("yz");
  EXPECT_TRUE(collector.full());
  EXPECT_EQ(collector.collected().size(), 1001u);
  collector.add_line("more");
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
    collector.add_line(line);
    ASSERT_LE(collector.collected().size(), 1001u);
  }
}

}  // namespace
}  // namespace listing
