#include "base/screen.h"

#include <gtest/gtest.h>

#include "support/fake_display.h"

namespace {

using base::CursorPos;
using support::FakeDisplay;

// A 5 x 3 screen: a text area of two rows and the bottom row.
struct Screen5x3 {
  FakeDisplay display{5, 3};
  base::Screen screen{&display};
  Screen5x3() { screen.open(); }
};

TEST(Screen, CharacterRuleFillsRowThenPendingWrap) {
  Screen5x3 s;
  s.screen.put_text("abcde");
  EXPECT_EQ(s.screen.cursor(), (CursorPos{1, 6}));  // pending wrap
  EXPECT_EQ(s.display.rows(), "abcde|     |     ");
  s.screen.put_byte('f');  // the pending wrap advances first
  EXPECT_EQ(s.screen.cursor(), (CursorPos{2, 2}));
  EXPECT_EQ(s.display.rows(), "abcde|f    |     ");
}

TEST(Screen, PendingWrapCancelledByLineAdvance) {
  // A text of exactly W bytes, then a line advance: no empty row after it.
  Screen5x3 s;
  s.screen.put_text("abcde");
  s.screen.line_advance();
  s.screen.put_text("x");
  EXPECT_EQ(s.display.rows(), "abcde|x    |     ");
}

TEST(Screen, LineAdvanceOnLastTextRowScrollsAndKeepsBottomRow) {
  Screen5x3 s;
  s.display.write_outside(3, 1, "BOTTM");
  s.screen.put_text("one");
  s.screen.line_advance();
  s.screen.put_text("two");
  EXPECT_EQ(s.screen.cursor(), (CursorPos{2, 4}));
  s.screen.line_advance();  // on row H-1: the text area scrolls
  EXPECT_EQ(s.screen.cursor(), (CursorPos{2, 1}));
  EXPECT_EQ(s.display.rows(), "two  |     |BOTTM");
  s.screen.put_text("threefourfive");  // wraps and scrolls by the character rule
  EXPECT_EQ(s.display.rows(), "fourf|ive  |BOTTM");
  EXPECT_EQ(s.screen.cursor(), (CursorPos{2, 4}));
}

TEST(Screen, LineAdvanceOnBottomRowGoesToLastTextRow) {
  FakeDisplay display{5, 3, CursorPos{3, 4}};
  display.write_outside(1, 1, "11111");
  display.write_outside(2, 1, "22222");
  display.write_outside(3, 1, "$ cmd");
  base::Screen screen{&display};
  screen.open();  // the cursor on the bottom row: scroll, then row H-1
  EXPECT_EQ(screen.cursor(), (CursorPos{2, 4}));
  EXPECT_EQ(display.rows(), "22222|     |$ cmd");
  screen.set_cursor(CursorPos{3, 2});
  screen.line_advance();
  EXPECT_EQ(screen.cursor(), (CursorPos{2, 1}));
  EXPECT_EQ(display.rows(), "     |     |$ cmd");
}

TEST(Screen, UnknownCursorAtOpenIsTakenAsBottomRow) {
  FakeDisplay display{5, 3, std::nullopt};
  base::Screen screen{&display};
  screen.open();
  EXPECT_EQ(screen.cursor(), (CursorPos{2, 1}));
}

TEST(Screen, TextThatFitsGoesToDisplayInOnePiece) {
  Screen5x3 s;
  const int before = s.display.puts();
  s.screen.put_text("abc");
  EXPECT_EQ(s.display.puts() - before, 1);
  s.screen.put_text("defgh");  // two pieces: the rest of the row, then the next row
  EXPECT_EQ(s.display.puts() - before, 3);
  EXPECT_EQ(s.display.rows(), "abcde|fgh  |     ");
}

TEST(Screen, ClearBlanksEverythingAndHomesCursor) {
  Screen5x3 s;
  s.display.write_outside(3, 1, "BOTTM");
  s.screen.put_text("abcdefg");
  s.screen.clear();
  EXPECT_EQ(s.display.rows(), "     |     |     ");
  EXPECT_EQ(s.screen.cursor(), (CursorPos{1, 1}));
}

TEST(Screen, ReclaimOnBottomRowMakesLineAdvance) {
  Screen5x3 s;
  s.screen.put_text("ab");
  s.screen.release();
  EXPECT_EQ(s.display.visible_cursor(), (CursorPos{1, 3}));
  s.display.write_outside(3, 1, "out");
  s.display.set_reclaim_answer(CursorPos{3, 4});
  s.screen.reclaim();
  EXPECT_EQ(s.screen.cursor(), (CursorPos{2, 1}));
  EXPECT_EQ(s.display.rows(), "     |     |out  ");

  s.screen.put_text("xy");
  s.display.set_reclaim_answer(std::nullopt);  // no answer: column 1 of the row
  s.screen.reclaim();
  EXPECT_EQ(s.screen.cursor(), (CursorPos{2, 1}));
}

}  // namespace
