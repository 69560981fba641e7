// The terminal writer's bytes, fed to libvterm at the size of each fault:
// the cells and the cursor they leave, row by row.
#include "host/terminal_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "support/vterm_screen.h"

namespace {

using base::CursorPos;
using base::CursorShape;

// A terminal of cols x rows that shows `bottom` on its last row, and the
// writer that takes it for the run.
struct Term {
  support::VtermScreen vt;
  host::TerminalCharset charset;  // UTF-8
  host::TerminalWriter writer{charset};
  Term(int cols, int rows, std::string_view bottom = {}) : vt(cols, rows) {
    vt.write("\x1b[" + std::to_string(rows) + ";1H" + std::string(bottom));
    writer.set_size(cols, rows);
    writer.take();
    send();
  }
  void send() { vt.write(writer.take_bytes()); }
  std::string rows() const {
    std::string out;
    for (int r = 1; r <= vt.rows(); ++r) out += (r > 1 ? "|" : "") + vt.row_text(r);
    return out;
  }
  CursorPos cursor() const { return CursorPos{vt.cursor_row(), vt.cursor_col()}; }
};

TEST(TerminalWriter, CellsAndCursorAfterPutting) {
  Term t(5, 3);
  t.writer.put(1, 1, "abc");
  t.send();
  EXPECT_EQ(t.rows(), "abc||");
  EXPECT_EQ(t.cursor(), (CursorPos{1, 4}));
  const support::CellInfo cell = t.vt.cell(1, 2);
  EXPECT_EQ(cell.fg_index, 7);  // light grey on black
  EXPECT_EQ(cell.bg_index, 0);
  // Code page 437 bytes show as their characters, the control bytes as the
  // PC's glyphs.
  t.writer.put(2, 1, "\xA2\x01\x7f");
  t.send();
  EXPECT_EQ(t.vt.row_text(2), "\xc3\xb3\xe2\x98\xba\xe2\x8c\x82");
}

TEST(TerminalWriter, NothingWrapsAtTheEdge) {
  // Autowrap is off and the writer never writes past column W: a full row
  // stays one row, and a run too long for its row is cut at the edge.
  Term t(5, 3, "BOTTM");
  t.writer.put(1, 1, "abcde");
  t.writer.put(2, 1, "f");
  t.send();
  EXPECT_EQ(t.rows(), "abcde|f|BOTTM");
  t.writer.put(2, 3, "xyzzy");
  t.send();
  EXPECT_EQ(t.rows(), "abcde|f xyz|BOTTM");
  EXPECT_EQ(t.cursor().row, 2);
  // The cursor after a full row is the terminal's business: the next put
  // places it again.
  t.writer.put(1, 2, "Q");
  t.send();
  EXPECT_EQ(t.vt.row_text(1), "aQcde");
}

TEST(TerminalWriter, ScrollingMovesTheTextAreaAndLeavesTheBottomRow) {
  Term t(5, 3, "BOTTM");
  t.writer.put(1, 1, "one");
  t.writer.put(2, 1, "two");
  t.writer.scroll_text_area();
  t.send();
  EXPECT_EQ(t.rows(), "two||BOTTM");
  EXPECT_EQ(t.cursor(), (CursorPos{2, 1}));
  t.writer.put(2, 1, "three");
  t.writer.scroll_text_area();
  t.writer.scroll_text_area();
  t.send();
  EXPECT_EQ(t.rows(), "||BOTTM");
}

TEST(TerminalWriter, OneRowTextArea) {
  // Height 2: the text area is row 1 alone; scrolling blanks it.
  Term t(5, 2, "BOTTM");
  t.writer.put(1, 1, "abc");
  t.writer.scroll_text_area();
  t.send();
  EXPECT_EQ(t.rows(), "|BOTTM");
  EXPECT_EQ(t.cursor(), (CursorPos{1, 1}));
  t.writer.put(1, 1, "de");
  t.send();
  EXPECT_EQ(t.rows(), "de|BOTTM");
  // A one-row scroll region is no region (DECSTBM needs top < bottom): a
  // line feed on the bottom row scrolls the whole screen.
  t.vt.write("\x1b[2;1H\n");
  EXPECT_EQ(t.rows(), "BOTTM|");
}

TEST(TerminalWriter, OneByOneTerminal) {
  Term t(1, 1);
  t.writer.put(1, 1, "xy");
  t.send();
  EXPECT_EQ(t.rows(), "x");
  t.writer.scroll_text_area();
  t.writer.show_cursor(CursorPos{1, 1}, CursorShape::kUnderline);
  t.send();
  EXPECT_EQ(t.rows(), "");
  EXPECT_EQ(t.cursor(), (CursorPos{1, 1}));
  EXPECT_TRUE(t.vt.cursor_visible());
}

TEST(TerminalWriter, ClearBlanksEveryCellGreyOnBlack) {
  Term t(5, 3);
  t.vt.write("\x1b[0m\x1b[1;1H11111\x1b[2;1H22222\x1b[3;1H33333");
  t.writer.clear();
  t.send();
  EXPECT_EQ(t.rows(), "||");
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 5; ++c) {
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      EXPECT_EQ(t.vt.cell(r, c).bg_index, 0);
    }
  }
}

TEST(TerminalWriter, CursorHiddenWhileWritingShownAndShaped) {
  Term t(5, 3);
  t.writer.show_cursor(CursorPos{2, 3}, CursorShape::kUnderline);
  t.send();
  EXPECT_TRUE(t.vt.cursor_visible());
  EXPECT_EQ(t.vt.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(t.cursor(), (CursorPos{2, 3}));
  t.writer.show_cursor(CursorPos{1, 5}, CursorShape::kBlock);
  t.send();
  EXPECT_EQ(t.vt.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(t.cursor(), (CursorPos{1, 5}));
  t.writer.put(1, 1, "a");
  t.send();
  EXPECT_FALSE(t.vt.cursor_visible());
  t.writer.show_cursor(CursorPos{1, 1}, CursorShape::kUnderline);
  t.writer.show_cursor(CursorPos{1, 1}, CursorShape::kHidden);
  t.send();
  EXPECT_FALSE(t.vt.cursor_visible());
}

TEST(TerminalWriter, GivingBackRestoresTheTerminalsOwnSettings) {
  for (const bool own_shape : {false, true}) {
    SCOPED_TRACE(own_shape ? "close" : "release");
    Term t(5, 3, "BOTTM");
    t.writer.show_cursor(CursorPos{1, 1}, CursorShape::kHidden);
    t.writer.give_back(CursorPos{2, 2}, own_shape);
    t.send();
    EXPECT_TRUE(t.vt.cursor_visible());
    EXPECT_EQ(t.cursor(), (CursorPos{2, 2}));
    EXPECT_EQ(t.vt.cursor_shape(),
              own_shape ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE);
    // Autowrap on, the default colours, and no scroll region: text wraps at
    // the edge and a line feed on the bottom row scrolls the whole screen.
    t.vt.write("\x1b[1;1Habcdefg");
    EXPECT_EQ(t.rows(), "abcde|fg|BOTTM");
    EXPECT_TRUE(t.vt.cell(2, 1).fg_default);
    t.vt.write("\x1b[3;1H\n");
    EXPECT_EQ(t.rows(), "fg|BOTTM|");
  }
}

TEST(TerminalWriter, TitleShowsTheTextAndNoControlOfIt) {
  Term t(5, 3, "BOTTM");
  t.writer.set_title("first");
  EXPECT_EQ(t.writer.take_bytes().rfind("\x1b[22;0t\x1b]2;first\x07", 0), 0u);
  // A name from outside: ESC, BEL, the C1 byte 0x9B and CR show as the
  // code page's characters and start no sequence of their own.
  t.writer.set_title("A\x1b]2;x\x07\x9b\r.ZIP");
  t.send();
  EXPECT_EQ(t.vt.titles_set(), 1);
  EXPECT_EQ(t.vt.title(), "A\xe2\x86\x90]2;x\xe2\x80\xa2\xc2\xa2\xe2\x99\xaa.ZIP");
  EXPECT_EQ(t.rows(), "||BOTTM");  // not a cell of the screen
  EXPECT_EQ(t.vt.bells(), 0);
  t.writer.set_title("B");
  t.writer.restore_title();
  t.writer.restore_title();
  const std::string bytes = t.writer.take_bytes();
  // The terminal's own title is pushed once, before the first title, and
  // popped once.
  EXPECT_EQ(bytes, "\x1b]2;B\x07\x1b[23;0t");
}

}  // namespace
