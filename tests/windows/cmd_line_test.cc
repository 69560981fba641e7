// The command lines of the Windows host: arguments as the C runtime splits
// them back, words as cmd.exe carries them and as they read back from a
// line, and which lines go through cmd.exe and which start their program
// directly.
#include "host/windows/cmd_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace host::windows {
namespace {

TEST(WindowsCommandLine, ArgumentsQuotedAsTheRuntimeSplitsThem) {
  const struct {
    std::string word, want;
  } kCases[] = {
      {"pkunzip", "pkunzip"},
      {"", "\"\""},
      {"Canon & Cia.zip", "\"Canon & Cia.zip\""},  // only blanks, tabs and quotes need it
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},                // backslashes before a quote doubled
      {"dir with blank\\", "\"dir with blank\\\\\""}, // and before the closing quote
      {"C:\\no\\blank\\", "C:\\no\\blank\\"},      // unquoted: backslashes are literal
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(quote_argument(c.word), c.want);
  }
  EXPECT_EQ(argument_line({"unrar", "x", "My Game.rar", "file_id.diz"}), "unrar x \"My Game.rar\" file_id.diz");
}

TEST(WindowsCommandLine, WordsProtectedForCmd) {
  const struct {
    std::string word, want;
    bool carried;
  } kCases[] = {
      {"GAME.ZIP", "GAME.ZIP", true},
      {"C:\\files\\a-b_c+d,e@f=g.zip", "C:\\files\\a-b_c+d,e@f=g.zip", true},
      {"Canon & Cia.zip", "\"Canon & Cia.zip\"", true},
      {"a^b|c<d>e(f);g.arj", "\"a^b|c<d>e(f);g.arj\"", true},
      {"\xc3\xb1" "and\xc3\xba.zip", "\xc3\xb1" "and\xc3\xba.zip", true},
      {"50%off.rar", "\"50%off.rar\"", false},   // expands even inside quotes
      {"bang!.zip", "\"bang!.zip\"", false},     // expands where delayed expansion is on
      {"a\"b", "\"a\\\"b\"", false},       // read back whole by a program started directly
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(protect_for_cmd(c.word), c.want);
    EXPECT_EQ(cmd_can_carry(c.word), c.carried);
  }
}

// The archive name, protected, reads back whole from the extractor's line,
// whatever bytes it holds.
TEST(WindowsCommandLine, ProtectedWordsReadBackFromTheLine) {
  for (const std::string name : {"GAME.ZIP", "Canon & Cia.zip", "50%off.rar", "say \"hi\".zip", "a\\\"b.zip",
                                 "dir\\", "trailing\\ blank\\", "it's (v2) ^!;.arj", "tab\there.zip", ""}) {
    SCOPED_TRACE(name);
    const std::optional<std::vector<std::string>> words =
        plain_line_words("pkunzip " + protect_for_cmd(name) + " file_id.diz");
    EXPECT_EQ(words, (std::vector<std::string>{"pkunzip", name, "file_id.diz"}));
  }
  // Not plain: a quoted program, two blanks, a blank at the end, an open quote.
  for (const std::string_view line : {"\"pkunzip\" a.zip", "pkunzip  a.zip", "pkunzip a.zip ", "pkunzip \"a.zip",
                                      "pkunzip a&b.zip", "echo a > b"}) {
    SCOPED_TRACE(std::string(line));
    EXPECT_EQ(plain_line_words(line), std::nullopt);
  }
}

TEST(WindowsCommandLine, SlashCLinesGoThroughCmdUnlessAWordCannot) {
  const struct {
    std::string line;
    std::optional<std::string> cmd_line;
    std::vector<std::string> direct;
  } kCases[] = {
      {"listazip.bat", "\"listazip.bat\"", {}},
      {"pkunzip \"Canon & Cia.zip\" file_id.diz", "\"pkunzip \"Canon & Cia.zip\" file_id.diz\"", {}},
      {"arj e \"it's.arj\" file_id.diz", "\"arj e \"it's.arj\" file_id.diz\"", {}},
      {"unrar x \"50%off.rar\" file_id.diz", std::nullopt, {"unrar", "x", "50%off.rar", "file_id.diz"}},
      {"pkunzip \"bang!.zip\" file_id.diz", std::nullopt, {"pkunzip", "bang!.zip", "file_id.diz"}},
      {"pkunzip \"say \\\"hi\\\".zip\" file_id.diz", std::nullopt, {"pkunzip", "say \"hi\".zip", "file_id.diz"}},
      // Not a plain line: cmd.exe gets it as it is.
      {"echo a > b", "\"echo a > b\"", {}},
      {"echo %PATH%  x", "\"echo %PATH%  x\"", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const CmdStart plan = plan_cmd_start(c.line);
    EXPECT_EQ(plan.cmd_line, c.cmd_line);
    EXPECT_EQ(plan.direct_words, c.direct);
  }
}

}  // namespace
}  // namespace host::windows
