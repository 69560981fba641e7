/*
 * Checks how a command line is split between a direct program start and the shell, and which path
 * programs are searched on. protect_shell_word quotes a word, and plain_command_words must read
 * that exact quoting back, so the two have to change together. plain_command_words gives the words
 * when the line means the same without a shell, and nullopt when the shell has to run it. One test
 * asks the host's own /bin/sh which names it runs itself, so its cases depend on the machine.
 */
#include "host/posix/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host {
namespace {

// A quote cannot stand inside single quotes, so it closes them, adds \' and opens them again: it's
// becomes 'it', \' and 's'. An empty word needs '' or it would vanish from the line.
TEST(ProtectShellWord, QuotesOnlyWhatTheShellWouldRead) {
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

// Refusing is the cautious answer: a line wrongly left to the shell still runs, while one wrongly
// split would lose its expansion, redirection or assignment.
TEST(PlainCommandWords, SplitsOnlyWhatTheShellWouldRunAsAProgramOfItsPath) {
  using Words = std::vector<std::string>;
  // Words are parted by exactly one space, and a quoted word must be whole: 'a'\' never opens its
  // quotes again, and 'a'\'' opens them but does not close them. The first word has stricter rules
  // than the rest: quotes, a relative path with a slash or an equals sign there give nullopt,
  // though f%g=h/i:j passes as an argument.
  const struct {
    std::string line;
    std::optional<Words> want;
  } kCases[] = {
      {"pkunzip GAME.ZIP file_id.diz", Words{"pkunzip", "GAME.ZIP", "file_id.diz"}},
      {"unrar x a-b_c+d,e@f%g=h/i:j file_id.diz", Words{"unrar", "x", "a-b_c+d,e@f%g=h/i:j", "file_id.diz"}},
      {"listazip.bat", Words{"listazip.bat"}},
      {"/usr/bin/arj e X.ARJ", Words{"/usr/bin/arj", "e", "X.ARJ"}},
      // Quoted words exactly as protect_shell_word writes them.
      {"pkunzip 'GAME 1.ZIP' file_id.diz", Words{"pkunzip", "GAME 1.ZIP", "file_id.diz"}},
      {"pkunzip 'it'\\''s.zip' x", Words{"pkunzip", "it's.zip", "x"}},
      {"pkunzip ''\\''' ''", Words{"pkunzip", "'", ""}},
      {"pkunzip '$(x);|&\n\t\"\\*?~#' x", Words{"pkunzip", "$(x);|&\n\t\"\\*?~#", "x"}},
      {"pkunzip '\xa2.zip'", Words{"pkunzip", "\xa2.zip"}},
      // Anything else is the shell's.
      {"", std::nullopt},
      {" pkunzip x", std::nullopt},
      {"pkunzip  x", std::nullopt},
      {"pkunzip x ", std::nullopt},
      {"pkunzip\tx", std::nullopt},
      {"pkunzip x;y", std::nullopt},
      {"pkunzip x > y", std::nullopt},
      {"pkunzip $HOME", std::nullopt},
      {"pkunzip \"x y\"", std::nullopt},
      {"pkunzip a'b'", std::nullopt},
      {"pkunzip 'a'b", std::nullopt},
      {"pkunzip 'a", std::nullopt},
      {"pkunzip 'a'\\'", std::nullopt},
      {"pkunzip 'a'\\''", std::nullopt},
      {"pkunzip ~", std::nullopt},
      {"pkunzip x*", std::nullopt},
      {"'pkunzip' x", std::nullopt},
      {"./pkunzip x", std::nullopt},
      {"bin/pkunzip x", std::nullopt},
      {"PATH=/x pkunzip", std::nullopt},
      {"A=1", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(plain_command_words(c.line), c.want);
  }
}

TEST(PlainCommandWords, WordsTheShellRunsItselfAreNotPlain) {
  for (const char* word : {"if", "while", "for", "case", "time", "exec", "exit", "export", "set", "eval", ".", ":",
                           "trap", "unset", "readonly", "shift", "times", "return", "break", "continue", "echo",
                           "printf", "test", "true", "false", "pwd", "kill", "read", "cd", "umask", "ulimit",
                           "command", "type", "hash", "wait", "getopts", "alias", "local", "source", "let"}) {
    SCOPED_TRACE(word);
    // Started directly, such a word would run a program of that name, or none, instead of the
    // shell's own command.
    EXPECT_EQ(plain_command_words(std::string(word) + " x"), std::nullopt);
    // Past the first word they are arguments like any other.
    EXPECT_EQ(plain_command_words(std::string("pkunzip ") + word), (std::vector<std::string>{"pkunzip", word}));
  }
}

// The shell of this host decides: every name that it runs itself, of those
// that are also programs on the usual PATH (where a direct start would find
// the program instead), must keep its line away from a direct start.
TEST(PlainCommandWords, NoProgramNameTheHostShellRunsItselfIsPlain) {
  support::TempDir dir;
  std::string names;
  for (const char* bin : {"/bin", "/usr/bin", "/sbin", "/usr/sbin", "/usr/local/bin"}) {
    // With an error code, a directory that is absent on this host yields no entries instead of
    // throwing.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(bin, ignored)) {
      names += entry.path().filename().string() + "\n";
    }
  }
  support::write_file(dir.file("names"), names);
  // IFS= and -r keep blanks and backslashes in a name as they are. Complaints about unknown names
  // go to stderr and are dropped, leaving only the answers to parse.
  support::write_file(dir.file("ask.sh"), "while IFS= read -r n; do command -V \"$n\" 2>/dev/null; done\n");
  FILE* shell = ::popen(("/bin/sh " + dir.file("ask.sh") + " < " + dir.file("names")).c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) out.append(buffer, n);
  ::pclose(shell);
  std::size_t builtins = 0;
  for (std::size_t at = 0; at < out.size();) {
    // A last line without a newline gives npos, which min turns into the end of the output.
    const std::size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    const std::size_t is = line.find(" is ");
    // "NAME is /usr/bin/NAME", or "a tracked alias for" one, is a program.
    if (is == std::string::npos || line.find('/', is) != std::string::npos) continue;
    // A line such as "echo is a shell builtin" gets here; "ls is /usr/bin/ls" has a slash after "
    // is " and was skipped.
    ++builtins;
    SCOPED_TRACE(line);
    EXPECT_EQ(plain_command_words(line.substr(0, is) + " x"), std::nullopt);
  }
  // Without this the test would pass unseen if the shell gave no output or worded its answers
  // differently.
  EXPECT_GT(builtins, 0u) << "the shell named no built-in at all:\n" << out.substr(0, 400);
}

TEST(ShellSearchPath, ToolsFirstAbsoluteEntriesThenTheProgramsDirectory) {
  // An unset path and an empty one differ: nullopt brings in the default directories, while ""
  // adds none and leaves only /t and /e. In the second row ., bin, ./x and the two empty entries
  // drop out, as each would be looked up from the current directory.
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
}  // namespace host
