/*
 * Table-driven checks of quoting a word for the shell and of building the search path for its
 * commands.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(ProtectShellWord, QuotesOnlyWhatTheShellWouldRead) {
  // Within single quotes only the quote itself is special, so an embedded one closes them, is
  // escaped, and opens them again. An empty word needs a pair of quotes to remain an argument.
  const struct { std::string word, want; } kCases[] = {
      {"GAME.ZIP", "GAME.ZIP"},
      {"a-b_c+d,e@f%g=h/i:j", "a-b_c+d,e@f%g=h/i:j"},
      {"", "''"},
      {"two words", "'two words'"},
      {"it's", "'it'\\''s'"},
      {"'", "''\\'''"},
      {"$(x)", "'$(x)'"},
      {"\xa2.zip", "'\xa2.zip'"},
      {"~", "'~'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.word));
    EXPECT_EQ(protect_shell_word(c.word), c.want);
  }
}

TEST(ShellSearchPath, ToolsFirstAbsoluteEntriesThenTheProgramsDirectory) {
  // An absent path gets a standard list, while an empty one adds nothing. In the second case only
  // two of seven entries are absolute and survive; the empty ones would mean the current
  // directory.
  const struct {
    std::optional<std::string_view> path;
    std::optional<std::string> tools, exe;
    std::string want;
  } kCases[] = {
      {"/usr/bin:/bin", "/opt/r/libexec/rotulix", "/opt/r/bin",
       "/opt/r/libexec/rotulix:/usr/bin:/bin:/opt/r/bin"},
      {".:/usr/bin::bin:./x:/bin:", "/t", "/e", "/t:/usr/bin:/bin:/e"},  // cwd never searched
      {"", "/t", "/e", "/t:/e"},
      {std::nullopt, std::nullopt, "/e", "/usr/local/bin:/usr/bin:/bin:/e"},
      {"/bin", std::nullopt, std::nullopt, "/bin"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(shell_search_path(c.path, c.tools, c.exe), c.want);
  }
}

}  // namespace
}  // namespace base
