// The console on a real terminal: console_probe run on a pseudo-terminal
// whose output feeds libvterm, checked by rows, cells and the cursor.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "support/pty_screen.h"

namespace {

using support::PtyScreen;

const std::string kPrompt = "Ruta ficheros comprimidos [unidad:\\ruta]: ";
const std::vector<std::string> kEnv = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"};

std::string prompt_row(std::string_view reply) { return kPrompt + std::string(reply); }

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// Started on an 80 x 25 terminal that already shows a shell's output.
struct Probe {
  PtyScreen screen{80, 25};
  explicit Probe(PtyScreen::Options options = {}, std::vector<std::string> env = kEnv) {
    std::string shell;
    for (int i = 1; i <= 30; ++i) shell += "$ earlier output " + std::to_string(i) + "\r\n";
    shell += "$ ./rotulix";
    screen.preload(shell);
    screen.spawn({CONSOLE_PROBE}, env, options);
  }
  bool at_prompt(int row) {
    return screen.wait_for([row](const PtyScreen& s) {
             return s.row_text(row) == kPrompt.substr(0, kPrompt.size() - 1) &&
                    s.cursor_row() == row && s.cursor_col() == static_cast<int>(kPrompt.size()) + 1;
           }) &&
           screen.wait_for_raw();
  }
};

TEST(ConsolePty, ClearedScreenWithPromptOnRowOne) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1)) << p.screen.screen_text();
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(p.screen.row_text(r), "") << r;
  EXPECT_TRUE(p.screen.cursor_visible());
  // Light grey on black, for the text and for the cleared cells.
  for (const auto& [r, c] : {std::pair{1, 1}, std::pair{1, 60}, std::pair{25, 80}}) {
    const support::CellInfo cell = p.screen.cell(r, c);
    EXPECT_EQ(cell.fg_index, 7) << r << "," << c;
    EXPECT_EQ(cell.bg_index, 0) << r << "," << c;
  }
  p.screen.type("\r");
  EXPECT_EQ(p.screen.wait_exit(), 0);
}

TEST(ConsolePty, TypingWithEditingKeys) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  // "hola mundo", Home, Ctrl+Right, Ins, "gran ", End, Backspace, then the
  // accented letter typed as UTF-8 and Left, Del.
  p.screen.type("hola mundo");
  p.screen.type("\x1b[H");
  p.screen.type("\x1b[1;5C");
  p.screen.type("\x1b[2~gran ");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) {
    return s.row_text(1) == prompt_row("hola gran mundo") && s.cursor_col() == 43 + 10;
  })) << p.screen.row_text(1);
  EXPECT_EQ(p.screen.cursor_shape(), 1);  // a block while inserting
  p.screen.type("\x1b[F\x7f\xc3\xb3\x1bOD\x1b[3~");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) {
    return s.row_text(1) == prompt_row("hola gran mund");
  })) << p.screen.row_text(1);
  EXPECT_EQ(p.screen.cursor_shape(), 2);  // End switched insert off: the underline
  p.screen.type("o\xc3\xb3\r");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(2) == "<hola gran mundo\xc3\xb3>"; }))
      << p.screen.screen_text();
  ASSERT_TRUE(p.at_prompt(3));
  p.screen.type("\r");
  EXPECT_EQ(p.screen.wait_exit(), 0);
}

TEST(ConsolePty, LoneEscapeClearsTheLine) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("abcdef");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(1) == prompt_row("abcdef"); }));
  p.screen.type("\x1b");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(1) == prompt_row("").substr(0, 41); }));
  p.screen.type("xy\r");
  EXPECT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(2) == "<xy>"; }))
      << p.screen.screen_text();
}

TEST(ConsolePty, ResizeTakesEffectForTheReplyAndLaterOutput) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("hola mundo");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(1) == prompt_row("hola mundo"); }));
  // 40 columns: the prompt of 42 bytes and the reply drawn again, wrapped.
  p.screen.resize(40, 12);
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) {
    return s.row_text(1) == kPrompt.substr(0, 40) && s.row_text(2) == ": hola mundo" && s.cursor_row() == 2 &&
           s.cursor_col() == 13;
  })) << p.screen.screen_text();
  p.screen.type(" cruel\r");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(3) == "<hola mundo cruel>"; }))
      << p.screen.screen_text();
  // The scroll region follows the new height: rows 1..11 scroll, row 12
  // stays blank, and nothing goes past column 40.
  p.screen.type("lines 30\r");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) {
    return s.row_text(9) == "line 30" && s.row_text(10) == kPrompt.substr(0, 40) && s.row_text(11) == ":";
  })) << p.screen.screen_text();
  EXPECT_EQ(p.screen.row_text(12), "");
  EXPECT_EQ(p.screen.row_text(8), "line 29");
  p.screen.type("\r");
  EXPECT_EQ(p.screen.wait_exit(), 0);
}

// What a fresh start at cols x rows shows once `reply` is typed at the first
// prompt: the prompt and the reply from row 1 on, wrapped at the width, the
// text area's last rows when they need more, the bottom row blank.
std::vector<std::string> fresh_rows(int cols, int rows, const std::string& reply) {
  const std::string text = kPrompt + reply;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < text.size(); i += static_cast<std::size_t>(cols)) {
    lines.push_back(text.substr(i, static_cast<std::size_t>(cols)));
  }
  const auto text_rows = static_cast<std::size_t>(rows - 1);
  if (lines.size() > text_rows) lines.erase(lines.begin(), lines.end() - static_cast<long>(text_rows));
  lines.resize(static_cast<std::size_t>(rows));
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

std::vector<std::string> rows_of(const PtyScreen& s, int rows) {
  std::vector<std::string> out;
  for (int r = 1; r <= rows; ++r) out.push_back(s.row_text(r));
  return out;
}

// A series of window sizes, and what is typed at each, on the console
// probe's first prompt; started on a terminal that shows a shell's output.
struct Resized {
  struct Step {
    int cols, rows;
    std::string typed;
    bool wait = true;  // false: the next resize follows at once
  };
  std::vector<Step> steps;
  // The reply the keys make, when they hold editing keys; else they are it.
  std::string reply;
};

std::unique_ptr<PtyScreen> started_at(int cols, int rows) {
  auto screen = std::make_unique<PtyScreen>(cols, rows);
  std::string shell;
  for (int i = 1; i <= 30; ++i) shell += "$ earlier output " + std::to_string(i) + "\r\n";
  screen->preload(shell + "$ ./rotulix");
  screen->spawn({CONSOLE_PROBE}, kEnv);
  return screen;
}

TEST(ConsolePty, ResizesWhileAReplyIsTypedLeaveWhatAFreshDrawShows) {
  const std::string long_reply(300, 'x');
  const Resized kSeries[] = {
      {{{25, 6, "abc"}, {100, 30, ""}}, ""},
      {{{100, 30, "abc"}, {25, 6, "de"}, {100, 30, "f"}}, ""},
      {{{80, 25, "hola"}, {30, 8, " mundo"}, {120, 40, ""}, {20, 5, long_reply}, {60, 20, ""},
        {10, 4, ""}, {100, 30, "fin"}}, ""},
      {{{80, 25, long_reply}, {40, 10, "", false}, {90, 30, "", false}, {25, 6, "", false}, {30, 9, "", false},
        {80, 25, "y"}}, ""},
      {{{42, 6, ""}, {41, 6, ""}, {43, 3, "z"}, {84, 3, ""}}, ""},
      // The cursor inside the reply: Home, then Right twice.
      {{{80, 25, "abcdefgh\x1b[H\x1b[C\x1b[C", false}, {30, 6, "", false}, {100, 10, "", false}, {20, 4, "", false}},
       "abcdefgh"},
      {{{80, 25, long_reply + "\x1b[H", false}, {20, 5, "", false}, {40, 8, "", false}}, long_reply},
  };
  for (const Resized& series : kSeries) {
    std::string reply;
    std::string trace;
    const Resized::Step& first = series.steps.front();
    const auto screen = started_at(first.cols, first.rows);
    ASSERT_TRUE(screen->wait_for_raw());
    for (const Resized::Step& step : series.steps) {
      trace += std::to_string(step.cols) + "x" + std::to_string(step.rows) + " ";
      SCOPED_TRACE(trace);
      if (&step != &first) screen->resize(step.cols, step.rows);
      screen->type(step.typed);
      reply += step.typed;
      if (!step.wait) continue;
      const std::vector<std::string> want = fresh_rows(step.cols, step.rows, reply);
      EXPECT_TRUE(screen->wait_for([&](const PtyScreen& s) { return rows_of(s, step.rows) == want; }))
          << screen->screen_text();
    }
    // The same reply typed after starting at the final size: the same cells,
    // the cursor in the same place.
    const Resized::Step& last = series.steps.back();
    const auto fresh = started_at(last.cols, last.rows);
    ASSERT_TRUE(fresh->wait_for_raw());
    fresh->type(reply);
    const std::vector<std::string> want = fresh_rows(last.cols, last.rows, series.reply.empty() ? reply : series.reply);
    if (!last.wait) {
      EXPECT_TRUE(screen->wait_for([&](const PtyScreen& s) { return rows_of(s, last.rows) == want; }))
          << screen->screen_text();
    }
    ASSERT_TRUE(fresh->wait_for([&](const PtyScreen& s) { return rows_of(s, last.rows) == want; }))
        << fresh->screen_text();
    fresh->settle();
    screen->settle();
    EXPECT_EQ(rows_of(*screen, last.rows), rows_of(*fresh, last.rows));
    EXPECT_EQ(screen->cursor_row(), fresh->cursor_row());
    EXPECT_EQ(screen->cursor_col(), fresh->cursor_col());
    screen->type("\r\r");
    EXPECT_EQ(screen->wait_exit(), 0);
  }
}

TEST(ConsolePty, RandomSeriesOfResizesLeaveWhatAFreshDrawShows) {
  // Sizes from 10 x 3 to 119 x 37, some following at once, with nothing, a
  // few characters or a long run typed at each; after each step waited
  // for, the screen is the fresh draw of the reply at that size.
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    std::vector<Resized::Step> steps;
    const int n = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < n; ++i) {
      Resized::Step step{10 + static_cast<int>(random() % 110), 3 + static_cast<int>(random() % 35), "",
                         random() % 3 == 0};
      const auto kind = random() % 4;
      if (kind == 1) step.typed = std::string(1 + random() % 20, static_cast<char>('a' + round % 26));
      if (kind == 2) step.typed = std::string(150 + random() % 200, 'q');
      steps.push_back(step);
    }
    steps.back().wait = true;
    std::string reply;
    std::string trace = std::to_string(round) + ":";
    const auto screen = started_at(steps.front().cols, steps.front().rows);
    ASSERT_TRUE(screen->wait_for_raw());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Resized::Step& step = steps[i];
      trace += " " + std::to_string(step.cols) + "x" + std::to_string(step.rows) + "+" +
               std::to_string(step.typed.size()) + (step.wait ? "" : "!");
      if (i > 0) screen->resize(step.cols, step.rows);
      screen->type(step.typed);
      reply += step.typed;
      if (!step.wait) continue;
      const std::vector<std::string> want = fresh_rows(step.cols, step.rows, reply);
      EXPECT_TRUE(screen->wait_for([&](const PtyScreen& s) { return rows_of(s, step.rows) == want; }))
          << trace << "\n" << screen->screen_text();
    }
    screen->type("\r\r");
    EXPECT_EQ(screen->wait_exit(), 0) << trace;
  }
}

TEST(ConsolePty, AltKeyBeepsAndLeavesTheLine) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("abc");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(1) == prompt_row("abc"); }));
  p.screen.type("\x1b" "d");  // Alt+D, as a terminal sends it
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.bells() == 1; }));
  p.screen.type("e\r");
  EXPECT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(2) == "<abce>"; }))
      << p.screen.screen_text();
}

TEST(ConsolePty, BreakGivesKeyPromptAndStatusZeroAndModesBack) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("abc\x1b[D\x1b[D\x03");
  ASSERT_TRUE(p.screen.wait_for_text("Hit any key to return to system")) << p.screen.screen_text();
  EXPECT_EQ(p.screen.row_text(1), prompt_row("abc*Break*"));
  EXPECT_EQ(p.screen.row_text(2), "Hit any key to return to system");
  ASSERT_TRUE(p.screen.wait_for_raw());
  EXPECT_EQ(p.screen.type_until_exit("\x1b[A"), 0);  // one key, an escape sequence
  EXPECT_EQ(p.screen.cursor_row(), 3);
  EXPECT_EQ(p.screen.cursor_col(), 1);
  EXPECT_TRUE(same_modes(p.screen.modes(), p.screen.initial_modes()));
  EXPECT_TRUE(p.screen.cursor_visible());
  // Autowrap is back on and the scroll region is the whole screen again.
  p.screen.preload("\x1b[24;1H" + std::string(85, 'w') + "\x1b[25;1H\n");
  EXPECT_EQ(p.screen.row_text(23), std::string(80, 'w'));
  EXPECT_EQ(p.screen.row_text(24), "wwwww");
}

TEST(ConsolePty, BottomRowStaysBlankAndUntouchedWhileTextScrolls) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("lines 40\r");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) {
    return s.row_text(23) == "line 40" && s.row_text(24) == kPrompt.substr(0, 41);
  })) << p.screen.screen_text();
  EXPECT_EQ(p.screen.row_text(1), "line 18");
  EXPECT_EQ(p.screen.row_text(25), "");
  // An outside command writes on the bottom row: the text area scrolls
  // above it and leaves it alone.
  p.screen.type("run printf '\\033[25;1HBOTTOM'\r");
  ASSERT_TRUE(p.screen.wait_for_text("BOTTOM"));
  ASSERT_TRUE(p.at_prompt(24));
  p.screen.type("lines 3\r");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(23) == "line 3"; }))
      << p.screen.screen_text();
  EXPECT_EQ(p.screen.row_text(25), "BOTTOM");
}

TEST(ConsolePty, OutsideCommandRunsInOperatorModesAndOutputFollowsIt) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("run stty -a | tr ' ' '\\n' | grep -x -e isig -e icanon -e echo | tr '\\n' ' '\r");
  // The reply took two rows; the command's output begins on the third, and
  // the prompt goes on where the command left the cursor.
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) {
    return s.row_text(3) == "isig icanon echo " + kPrompt.substr(0, 41);
  })) << p.screen.screen_text();
  ASSERT_TRUE(p.screen.wait_for_raw());
  p.screen.type("\r");
  EXPECT_EQ(p.screen.wait_exit(), 0);
}

TEST(ConsolePty, NumberLineAndCodePageText) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("number 76\r");
  EXPECT_TRUE(p.screen.wait_for(
      [](const PtyScreen& s) { return s.row_text(2) == "Error irrecuperable, c\xc3\xb3" "digo  76"; }))
      << p.screen.screen_text();
  ASSERT_TRUE(p.at_prompt(3));
}

TEST(ConsolePty, Utf8LocaleThatIsNotInstalledStillCountsAsUtf8) {
  Probe p({}, {"LANG=xx_YY.UTF-8", "PATH=/usr/bin:/bin"});
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("number 76\r");
  ASSERT_TRUE(p.screen.wait_for(
      [](const PtyScreen& s) { return s.row_text(2) == "Error irrecuperable, c\xc3\xb3" "digo  76"; }))
      << p.screen.screen_text();
  ASSERT_TRUE(p.at_prompt(3));
  p.screen.type("\xc3\xb3\r");  // typed in UTF-8, it is the byte 0xA2 again
  EXPECT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(4) == "<\xc3\xb3>"; }))
      << p.screen.screen_text();
}

TEST(ConsolePty, OtherLocalesGetTextsInTheirOwnCharacterSet) {
  // The C locale: ASCII, what it lacks transliterated; no byte from 0x80 up
  // reaches the terminal, and a byte typed from 0x80 up is refused.
  Probe p({}, {"LANG=C", "PATH=/usr/bin:/bin"});
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("number 76\r");
  ASSERT_TRUE(p.screen.wait_for(
      [](const PtyScreen& s) { return s.row_text(2) == "Error irrecuperable, codigo  76"; }))
      << p.screen.screen_text();
  ASSERT_TRUE(p.at_prompt(3));
  p.screen.type("\xa2");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.bells() == 1; }));
  p.screen.type("x\r");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(4) == "<x>"; }))
      << p.screen.screen_text();
  for (const char c : p.screen.raw_output()) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(ConsolePty, UntrappedReportThenKeyPrompt) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("fail\r");
  ASSERT_TRUE(p.screen.wait_for_text("Hit any key to return to system"));
  EXPECT_EQ(p.screen.row_text(2), "");
  EXPECT_EQ(p.screen.row_text(3), "Disk full in line 0 of module ROTULX10 at address 0000:0000");
  EXPECT_EQ(p.screen.row_text(4), "");
  EXPECT_EQ(p.screen.row_text(5), "Hit any key to return to system");
  ASSERT_TRUE(p.screen.wait_for_raw());
  EXPECT_EQ(p.screen.type_until_exit("x"), 0);
  EXPECT_EQ(p.screen.cursor_row(), 6);
  EXPECT_TRUE(same_modes(p.screen.modes(), p.screen.initial_modes()));
}

TEST(ConsolePty, TerminalThatNeverAnswersCursorQueries) {
  PtyScreen::Options options;
  options.answer_dsr = false;
  Probe p(options);
  // No answer: the cursor is taken to be on the bottom row; the screen is
  // cleared all the same and the prompt is on row 1.
  ASSERT_TRUE(p.at_prompt(1)) << p.screen.screen_text();
  // After the command the terminal is not asked again: output goes on at
  // column 1 of the module's own row, where the reply's line advance left
  // it (so the command's line is written over).
  p.screen.type("run echo hi\r");
  ASSERT_TRUE(p.at_prompt(2)) << p.screen.screen_text();
  EXPECT_NE(p.screen.raw_output().find("hi\r\n"), std::string::npos);
  std::size_t queries = 0;
  for (std::size_t at = 0; (at = p.screen.raw_output().find("\x1b[6n", at)) != std::string::npos; ++at) ++queries;
  EXPECT_EQ(queries, 1u);
  p.screen.type("\r");
  EXPECT_EQ(p.screen.wait_exit(), 0);
}

TEST(ConsolePty, EndSignalGivesTerminalBack) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    Probe p;
    ASSERT_TRUE(p.at_prompt(1));
    p.screen.type("abc");
    ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(1) == prompt_row("abc"); }));
    p.screen.send_signal(signal);
    EXPECT_EQ(p.screen.wait_exit(), 128 + signal);
    EXPECT_TRUE(same_modes(p.screen.modes(), p.screen.initial_modes()));
    EXPECT_TRUE(p.screen.cursor_visible());
  }
}

TEST(ConsolePty, EndSignalDuringKeyPromptEndsTheWait) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("\x1c");  // Ctrl+\ stands for Ctrl+Break
  ASSERT_TRUE(p.screen.wait_for_text("Hit any key to return to system"));
  ASSERT_TRUE(p.screen.wait_for_raw());
  p.screen.send_signal(SIGTERM);
  EXPECT_EQ(p.screen.wait_exit(), 0);
  EXPECT_EQ(p.screen.row_text(1), prompt_row("*Break*"));
  EXPECT_TRUE(same_modes(p.screen.modes(), p.screen.initial_modes()));
}

TEST(ConsolePty, UncaughtFailureStillGivesTerminalBack) {
  Probe p;
  ASSERT_TRUE(p.at_prompt(1));
  p.screen.type("crash\r");
  EXPECT_EQ(p.screen.wait_exit(), 128 + SIGABRT);
  EXPECT_TRUE(same_modes(p.screen.modes(), p.screen.initial_modes()));
  EXPECT_TRUE(p.screen.cursor_visible());
}

TEST(ConsolePty, RedirectedOutputKeepsEchoOnTheTerminal) {
  char path[] = "/tmp/console_out_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  PtyScreen::Options options;
  options.stdout_path = path;
  Probe p(options);
  // The display (/dev/tty) is cleared; the prompt goes to the file.
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.screen_text().find("earlier") == std::string::npos; }));
  ASSERT_TRUE(p.screen.wait_for_raw());
  p.screen.type("abc\x7f");
  ASSERT_TRUE(p.screen.wait_for([](const PtyScreen& s) { return s.row_text(1) == "ab"; }))
      << p.screen.screen_text();
  p.screen.type("\r\r");
  EXPECT_EQ(p.screen.wait_exit(), 0);  // no key prompt: standard output is not the console
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::remove(path);
  EXPECT_EQ(bytes.str(), kPrompt + "ab\r\n<ab>\r\n" + kPrompt + "\r\nfin\r\n");
  EXPECT_EQ(p.screen.row_text(1), "ab");
  EXPECT_EQ(p.screen.row_text(2), "");
}

TEST(ConsolePty, RedirectedInputEndsWithReportAndNoKeyPrompt) {
  char path[] = "/tmp/console_in_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string input = "abc\r\ndef";
  ASSERT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fd);
  PtyScreen::Options options;
  options.stdin_path = path;
  Probe p(options);
  EXPECT_EQ(p.screen.wait_exit(), 0);
  std::remove(path);
  EXPECT_EQ(p.screen.row_text(1), prompt_row("abc"));
  EXPECT_EQ(p.screen.row_text(2), "<abc>");
  EXPECT_EQ(p.screen.row_text(3), prompt_row("def"));
  EXPECT_EQ(p.screen.row_text(4), "Input past end of file");
  EXPECT_EQ(p.screen.screen_text().find("Hit any key"), std::string::npos);
}

}  // namespace
