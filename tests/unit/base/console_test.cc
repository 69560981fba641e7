#include "base/console.h"

#include <gtest/gtest.h>

#include <random>

#include "base/errors.h"
#include "base/run_exceptions.h"
#include "support/fake_display.h"

namespace {

using base::CursorPos;
using base::Key;
using base::KeyKind;
using base::char_key;
using base::key;
using support::chars;
using support::FakeDisplay;
using support::FakeKeyboard;
using support::FakeStreams;

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<Key> kEnter{key(KeyKind::kEnter)};

// A console on a fake display, both streams the console unless told.
struct Rig {
  FakeDisplay display;
  FakeStreams streams;
  FakeKeyboard keyboard;
  base::Console console;
  Rig(int w, int h, bool in_console = true, bool out_console = true, std::string input = {})
      : display(w, h), streams(in_console, out_console, std::move(input)),
        console(&display, &keyboard, streams) {
    console.open_console();
  }
};

TEST(ConsoleFitRule, TextMovesToNextRowWhenItDoesNotFitButPromptDoesNot) {
  {
    Rig r(80, 25);
    r.console.show_text(std::string(69, '.'));
    ASSERT_EQ(r.console.cursor(), (CursorPos{1, 70}));
    r.console.show_text("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(r.display.row(2).substr(0, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(r.display.row(1), std::string(69, '.') + std::string(11, ' '));
  }
  {
    Rig r(80, 25);
    r.console.show_text(std::string(69, '.'));
    r.keyboard.type(kEnter);
    r.console.ask_reply("ABCDEFGHIJKLMNOPQRST");  // begins at column 70 and wraps
    EXPECT_EQ(r.display.row(1).substr(69), "ABCDEFGHIJK");
    EXPECT_EQ(r.display.row(2).substr(0, 10), "LMNOPQRST ");
  }
  {
    // A text that fits exactly stays; at column 1 even a text longer than
    // the row stays and wraps.
    Rig r(10, 5);
    r.console.show_text("abcd");
    r.console.show_text("efghij");
    r.console.show_line("");
    r.console.show_text("0123456789abc");
    EXPECT_EQ(r.display.rows(), "abcdefghij|0123456789|abc       |          |          ");
  }
}

TEST(ConsoleFitRule, RedirectedOutputUsesOutputColumnWithoutWrapping) {
  Rig r(10, 5, true, false);
  r.console.show_text("abcdefgh");
  r.console.show_text("ijk");  // 3 > 10 - 8: a line advance first
  r.console.show_text("0123456789xyz");  // at column 4, longer than the rest
  r.console.show_line("");  // past column W: an empty text still needs no room
  EXPECT_EQ(r.streams.output(), "abcdefgh\r\nijk\r\n0123456789xyz\r\n");
  EXPECT_EQ(r.display.rows(), std::string(10, ' ') + "|" + std::string(10, ' ') + "|" +
                                  std::string(10, ' ') + "|" + std::string(10, ' ') + "|" +
                                  std::string(10, ' '));
}

TEST(ConsoleNumberLine, NumberFieldBytes) {
  const struct {
    std::int16_t n;
    std::string_view want;
  } kCases[] = {{76, " 76 "}, {0, " 0 "}, {-5, "-5 "}, {-32768, "-32768 "}, {32767, " 32767 "}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.n);
    Rig r(80, 25, true, false);
    r.console.show_number_line(c.n);
    EXPECT_EQ(r.streams.output(), std::string(c.want) + "\r\n");
  }
}

TEST(ConsoleNumberLine, FollowsMessageOnTheSameRow) {
  const std::string message = "Error irrecuperable, c\xA2" "digo ";
  {
    Rig r(80, 25, true, false);
    r.console.show_text(message);
    r.console.show_number_line(76);
    EXPECT_EQ(r.streams.output(), message + "\x20\x37\x36\x20\r\n");
  }
  {
    Rig r(80, 25);
    r.console.show_text(message);
    r.console.show_number_line(76);
    EXPECT_EQ(r.display.row(1).substr(0, 33), message + " 76  ");
    EXPECT_EQ(r.console.cursor(), (CursorPos{2, 1}));
  }
}

TEST(ConsoleSpeed, EachOperationIsOneUpdateAndAFittingTextOnePiece) {
  Rig r(80, 25);
  const int puts = r.display.puts();
  const int flushes = r.display.flushes();
  r.console.show_line("Directorio no encontrado");
  EXPECT_EQ(r.display.puts() - puts, 1);
  EXPECT_EQ(r.display.flushes() - flushes, 1);
  r.console.show_text("Error irrecuperable, c\xA2" "digo ");
  r.console.show_number_line(76);
  EXPECT_EQ(r.display.puts() - puts, 3);
  EXPECT_EQ(r.display.flushes() - flushes, 3);
}

TEST(ConsoleClear, RedirectedOutputGetsNothing) {
  Rig r(5, 3, true, false);
  r.console.show_text("abc");
  r.console.clear_screen();
  EXPECT_EQ(r.streams.output(), "abc");
  EXPECT_EQ(r.console.output_column(), 4);
}

TEST(ConsoleAskReply, ValueAndScreenAfterEnter) {
  Rig r(20, 5);
  r.keyboard.type(chars("  hola  ") + kEnter);
  EXPECT_EQ(r.console.ask_reply("Ruta: "), "hola");
  EXPECT_EQ(r.display.row(1), "Ruta:   hola        ");
  EXPECT_EQ(r.console.cursor(), (CursorPos{2, 1}));
}

TEST(ConsoleAskReply, RefusedLineGivesRedoFromStartAndPromptAgain) {
  Rig r(20, 8);
  r.keyboard.type(chars("a,b") + kEnter + chars("\"a,b\"") + kEnter);
  EXPECT_EQ(r.console.ask_reply("P? "), "a,b");
  EXPECT_EQ(r.display.rows(),
            "P? a,b              |                    |Redo from start     |"
            "P? \"a,b\"            |                    |                    |"
            "                    |                    ");
}

TEST(ConsoleAskReply, RedirectedStreamsByteForByte) {
  // Both streams redirected: the prompt, the reply once at Enter, CR LF; a
  // refused line; the bell of the 4,097th byte; the LF after a CR does
  // nothing; the end of the input before a line end raises 62.
  const std::string input = "x,y\r\n" + std::string(4097, 'z') + "\r\n  ok  \rtail";
  Rig r(80, 25, false, false, input);
  EXPECT_EQ(r.console.ask_reply("P: "), std::string(4096, 'z'));
  EXPECT_EQ(r.console.ask_reply("Q: "), "ok");
  try {
    r.console.ask_reply("R: ");
    ADD_FAILURE() << "no error raised";
  } catch (const base::RaisedError& e) {
    EXPECT_EQ(e.code(), base::code::kInputPastEndOfFile);
  }
  EXPECT_EQ(r.streams.output(), "P: x,y\r\n\r\nRedo from start\r\nP: \x07" + std::string(4096, 'z') +
                                    "\r\nQ:   ok  \r\nR: ");
  EXPECT_EQ(r.display.row(1), std::string(80, ' '));  // nothing shown anywhere
}

TEST(ConsoleAskReply, LfEndsARedirectedReplyAndCrLfIsOneEnd) {
  // LF alone, CR alone and CR LF each end one reply; LF CR is two ends, and
  // a CR LF split across two replies' reads is still one.
  Rig r(80, 25, false, false, "one\ntwo\r\nthree\rfour\n\rfive\r\n\nsix\r");
  for (const char* want : {"one", "two", "three", "four", "", "five", "", "six"}) {
    EXPECT_EQ(r.console.ask_reply(""), want);
  }
  EXPECT_EQ(r.streams.output(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nfive\r\n\r\nsix\r\n");
}

TEST(ConsoleAskReply, RedirectedInputEchoesOnConsoleOutput) {
  Rig r(20, 5, false, true, "ab\x08" "c\r");
  EXPECT_EQ(r.console.ask_reply("> "), "ac");
  EXPECT_EQ(r.display.row(1), "> ac                ");
  EXPECT_EQ(r.streams.output(), "");
}

TEST(ConsoleAskReply, KeyboardWithRedirectedOutputEchoesOnDisplayAndWritesReplyOnce) {
  Rig r(10, 4, true, false);
  r.display.set_reclaim_answer(std::nullopt);
  r.keyboard.type(chars("abc") + std::vector{key(KeyKind::kBackspace)} + kEnter);
  EXPECT_EQ(r.console.ask_reply("Prompt: "), "ab");
  EXPECT_EQ(r.streams.output(), "Prompt: ab\r\n");
  EXPECT_EQ(r.display.row(1), "ab        ");  // the echo alone; the prompt went to the file
  EXPECT_EQ(r.console.cursor(), (CursorPos{2, 1}));
}

TEST(ConsoleAskReply, EchoWrapsScrollsAndIsRedrawnAfterEdits) {
  Rig r(5, 3);
  r.display.write_outside(3, 1, "BOTTM");
  r.keyboard.type(chars("abcdefgh"));
  r.keyboard.type({char_key('i'), key(KeyKind::kBackspace)});
  EXPECT_THROW(r.console.ask_reply("P>"), base::EndSignal);  // stop before Enter
  // "P>abc" "defgh" filled the text area; "i" scrolled it; Backspace blanked it.
  EXPECT_EQ(r.display.rows(), "defgh|     |BOTTM");
  EXPECT_EQ(r.display.visible_cursor(), (CursorPos{1, 5}));  // pending wrap shows in column W

  Rig again(5, 3);
  again.keyboard.type(chars("abcdefgh") + kEnter);
  EXPECT_EQ(again.console.ask_reply("P>"), "abcdefgh");
  again.console.show_text("x");  // the full last row leaves no empty row after Enter
  EXPECT_EQ(again.display.rows(), "defgh|x    |     ");
}

TEST(ConsoleAskReply, CursorShapeTellsInsertMode) {
  Rig r(20, 5);
  r.keyboard.type(chars("ab") + std::vector{key(KeyKind::kLeft), key(KeyKind::kInsert)});
  EXPECT_THROW(r.console.ask_reply("> "), base::EndSignal);  // the keys ran out
  EXPECT_EQ(r.display.cursor_shape(), base::CursorShape::kBlock);
  EXPECT_EQ(r.display.visible_cursor(), (CursorPos{1, 4}));
}

TEST(ConsoleAskReply, FullLineBeepsAtTheConsole) {
  Rig r(80, 25);
  r.keyboard.type(chars(std::string(4097, 'q')) + std::vector{key(KeyKind::kUp)} + kEnter);
  EXPECT_EQ(r.console.ask_reply(""), std::string(4096, 'q'));
  EXPECT_EQ(r.streams.output(), "\x07\x07");  // the 4,097th byte, then Up
}

TEST(ConsoleBreak, BreakWrittenRightAfterTypedText) {
  Rig r(20, 5);
  r.keyboard.type(chars("abcdef") + std::vector{key(KeyKind::kHome), key(KeyKind::kBreak)});
  EXPECT_THROW(r.console.ask_reply("> "), base::BreakTyped);
  EXPECT_EQ(r.display.row(1), "> abcdef*Break*     ");
  EXPECT_EQ(r.keyboard.discards(), 1);
  EXPECT_EQ(r.console.cursor(), (CursorPos{1, 16}));
}

TEST(ConsoleBreak, RedirectedOutputGetsBreakBytes) {
  Rig r(20, 5, false, false, "ab\x03" "cd\r");
  EXPECT_THROW(r.console.ask_reply("> "), base::BreakTyped);
  EXPECT_EQ(r.streams.output(), "> *Break*");
}

TEST(ConsoleEnds, ReportOnDisplayFollowsCrAndLf) {
  Rig r(10, 4);
  r.console.show_text("abc");
  r.console.write_report("\r\nDisk full\r\n");
  EXPECT_EQ(r.display.rows(), "abc       |Disk full |          |          ");
  EXPECT_EQ(r.console.cursor(), (CursorPos{3, 1}));
  r.console.write_report("ab\nc");  // LF alone keeps the column
  EXPECT_EQ(r.console.cursor(), (CursorPos{3, 4}));  // the LF on row H-1 scrolled
  EXPECT_EQ(r.display.row(1), "Disk full ");
  EXPECT_EQ(r.display.row(2), "ab        ");
  EXPECT_EQ(r.display.row(3), "  c       ");
}

TEST(ConsoleEnds, ReportToRedirectedOutputIsUnchanged) {
  Rig r(10, 4, true, false);
  r.console.write_report("\r\nDisk full in line 0\r\n");
  EXPECT_EQ(r.streams.output(), "\r\nDisk full in line 0\r\n");
  EXPECT_EQ(r.display.row(1), std::string(10, ' '));
}

TEST(ConsoleEnds, KeyPromptOnlyWhenBothStreamsAreTheConsole) {
  {
    // CR LF, the text, the pause with the text already shown, the keys
    // typed ahead dropped, one key awaited, CR LF.
    Rig r(40, 5);
    r.keyboard.type_ahead(chars("typed ahead"));
    r.keyboard.type({key(KeyKind::kNone), key(KeyKind::kLeft)});
    std::string shown_in_pause;
    r.keyboard.on_pause = [&] { shown_in_pause = r.display.shown_row(2); };
    r.console.key_prompt();
    EXPECT_EQ(shown_in_pause, "Hit any key to return to system         ");
    EXPECT_EQ(r.keyboard.events(), (std::vector<std::string>{"pause", "discard", "read", "read"}));
    EXPECT_EQ(r.display.row(2), "Hit any key to return to system         ");
    EXPECT_EQ(r.console.cursor(), (CursorPos{3, 1}));
    EXPECT_THROW(r.keyboard.read_key(), base::EndSignal);  // exactly one key was read
  }
  for (const auto& [in, out] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
    Rig r(40, 5, in, out);
    r.console.key_prompt();  // would throw if it waited for a key
    EXPECT_EQ(r.streams.output(), "");
    EXPECT_EQ(r.display.row(2), std::string(40, ' '));
  }
}

TEST(ConsoleEnds, ReleaseShowsUnderlineAtCursorAndCloseGivesDisplayBack) {
  Rig r(10, 4);
  r.console.show_text("abc");
  r.console.release_console();
  EXPECT_TRUE(r.display.released());
  EXPECT_EQ(r.display.visible_cursor(), (CursorPos{1, 4}));
  r.display.set_reclaim_answer(CursorPos{4, 7});
  r.console.reclaim_console();
  EXPECT_EQ(r.console.cursor(), (CursorPos{3, 1}));
  r.console.close_console();
  EXPECT_FALSE(r.display.taken());
  EXPECT_EQ(r.display.visible_cursor(), (CursorPos{3, 1}));
}

TEST(ConsoleResize, NewSizeForLaterOutputAndTheReplyDrawnAgain) {
  Rig r(20, 5);
  r.display.write_outside(5, 1, "BOTTOM");
  const Key resize = key(KeyKind::kResize);
  std::vector<std::pair<int, int>> sizes = {{10, 4}, {20, 5}};
  r.keyboard.on_read = [&](Key k) {
    if (k.kind != KeyKind::kResize) return;
    r.display.resize(sizes.front().first, sizes.front().second);
    sizes.erase(sizes.begin());
  };
  std::vector<std::string> seen;
  r.keyboard.type(chars("abcdefghij") + std::vector{resize});
  r.keyboard.type({key(KeyKind::kHome), char_key('X'), resize, key(KeyKind::kEnd)});
  r.keyboard.type(chars("k") + kEnter);
  EXPECT_EQ(r.console.ask_reply("Ruta: "), "Xbcdefghijk");
  // Drawn again at 10 x 4 after the first resize, and again at 20 x 5: the
  // second row the reply took at 10 columns is blanked.
  EXPECT_EQ(r.display.row(1), "Ruta: Xbcdefghijk   ");
  EXPECT_EQ(r.display.row(2), std::string(20, ' '));
  r.display.resize(10, 4);
  r.console.show_text("12345");
  r.console.show_text("678901");  // the fit rule at the new width: the next row
  EXPECT_EQ(r.display.row(2), "12345     ");
  EXPECT_EQ(r.display.row(3), "678901    ");
  r.display.write_outside(4, 1, "BOTTOM");
  r.console.show_line("");
  r.console.show_line("scrolls");  // row 3 is the last of the text area now
  EXPECT_EQ(r.display.rows(), "678901    |scrolls   |          |BOTTOM    ");
}

TEST(ConsoleResize, ReplyAtTheNarrowerWidth) {
  Rig r(20, 5);
  bool resized = false;
  r.keyboard.on_read = [&](Key k) {
    if (k.kind != KeyKind::kResize || resized) return;
    r.display.resize(10, 5);
    resized = true;
  };
  r.keyboard.type(chars("abcdefghij") + std::vector{key(KeyKind::kResize)});
  EXPECT_THROW(r.console.ask_reply("Ruta: "), base::EndSignal);  // the keys ran out
  EXPECT_EQ(r.display.rows(), "Ruta: abcd|efghij    |          |          |          ");
  EXPECT_EQ(r.display.visible_cursor(), (CursorPos{2, 7}));
}

TEST(ConsoleResize, OutputGoesOnAtTheModelsCursorWhateverTheDisplayReports) {
  // A resize between the clearing and the prompt: the display reports the
  // cursor where its last put left it, but the prompt goes where output
  // goes next, row 1 of the cleared screen.
  Rig r(20, 6);
  r.console.show_line("old text");
  r.console.clear_screen();
  r.display.resize(30, 6, CursorPos{5, 20});
  r.keyboard.type(chars("ab") + kEnter);
  EXPECT_EQ(r.console.ask_reply("P: "), "ab");
  EXPECT_EQ(r.display.row(1), "P: ab" + std::string(25, ' '));
  EXPECT_EQ(r.console.cursor(), (CursorPos{2, 1}));
}

TEST(ConsoleProgress, TitleCountsTheNamesBeforeThisOne) {
  Rig r(20, 5);
  r.console.show_progress("A.ZIP");
  EXPECT_EQ(r.display.title(), "Rotulix - hechos: 0 - A.ZIP");
  r.console.show_progress(std::string(300, 'N'));
  EXPECT_EQ(r.display.title(), "Rotulix - hechos: 1 - " + std::string(200, 'N'));
  EXPECT_EQ(r.display.rows(), std::string(20, ' ') + "|" + std::string(20, ' ') + "|" + std::string(20, ' ') +
                                  "|" + std::string(20, ' ') + "|" + std::string(20, ' '));
  // Standard output redirected: no title, nothing written.
  Rig redirected(20, 5, true, false);
  redirected.console.show_progress("A.ZIP");
  EXPECT_EQ(redirected.display.title(), "");
  EXPECT_EQ(redirected.streams.output(), "");
}

TEST(ConsoleBadInput, ArbitraryKeysLeaveTheConsoleSound) {
  // Random keys of every kind on a 5 x 3 screen and random redirected bytes:
  // the echo never leaves the grid (the fake display throws if it does),
  // values stay within the limit, and every reading ends by Enter, a break
  // or the end of the input.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const bool keyboard = round % 2 == 0;
    std::string input;
    std::vector<Key> keys;
    for (int i = 0; i < 600; ++i) {
      const auto byte = static_cast<unsigned char>(random() % 256);
      input.push_back(static_cast<char>(byte % 7 == 0 ? '\r' : byte));
      keys.push_back(byte < 0x20 ? key(static_cast<KeyKind>(byte % (static_cast<int>(KeyKind::kNone) + 1)))
                                 : char_key(byte));
    }
    Rig r(5, 3, keyboard, true, keyboard ? "" : input);
    r.keyboard.type(keys);
    try {
      for (;;) EXPECT_LE(r.console.ask_reply("P>").size(), base::ReplyEditor::kMaxLength);
    } catch (const base::BreakTyped&) {
    } catch (const base::EndSignal&) {   // the fake keyboard ran out
    } catch (const base::RaisedError& e) {
      EXPECT_EQ(e.code(), base::code::kInputPastEndOfFile);
    }
    const CursorPos at = r.console.cursor();
    EXPECT_GE(at.row, 1);
    EXPECT_LE(at.row, 2);
    EXPECT_LE(at.col, 6);
  }
}

TEST(ConsoleNoDisplay, RedirectedStreamsWorkWithoutDisplay) {
  FakeStreams streams(false, false, "v\r");
  base::Console console(nullptr, nullptr, streams);
  console.open_console();
  console.clear_screen();
  console.show_line("hello");
  EXPECT_EQ(console.ask_reply("? "), "v");
  console.key_prompt();
  console.close_console();
  EXPECT_EQ(streams.output(), "hello\r\n? v\r\n");
}

}  // namespace
