// The screen model: W x H cells, the text area (rows 1..H-1) that scrolls and
// the bottom row H that output never reaches, and the module's own cursor.
// The cursor may stand in column W+1 (pending wrap): the row is full and the
// next byte goes to column 1 of the next row. Without a display the model
// still keeps its cursor and sends nothing.
#pragma once

#include <optional>
#include <string_view>

#include "base/display.h"

namespace base {

class Screen {
 public:
  explicit Screen(Display* display) : display_(display) {}

  // Takes W, H and the cursor from the display (80 x 25 at row H, column 1
  // when it does not say). A cursor on the bottom row goes to row H-1, the
  // text area scrolling up one row first.
  void open();

  // Takes the display's new size when it changed: the cursor kept within
  // the new grid; on the bottom row it goes to row H-1, the text area
  // scrolling up one row first. True when the size changed.
  bool follow_resize();
  // Where the display said its visible cursor stood after the last resize,
  // in the rows as they stand now (after that scroll); none when it did not
  // say. Tells where the terminal moved what it showed.
  std::optional<CursorPos> resize_report() const { return resize_report_; }

  bool has_display() const { return display_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  CursorPos cursor() const { return cursor_; }
  void set_cursor(CursorPos at) { cursor_ = at; }

  // Character rule: a pending wrap makes a line advance first; the byte's
  // character goes at the cursor, which moves one column right.
  void put_byte(unsigned char byte);
  // Every byte by the character rule; the runs that fit in the rest of a
  // row go to the display in one piece.
  void put_text(std::string_view bytes);
  // Column 1; on row H-1 or H the text area scrolls and the cursor ends on
  // row H-1, otherwise it moves down one row.
  void line_advance();
  // The line advance without the return to column 1 (an LF in a report).
  void line_feed();
  void carriage_return() { cursor_.col = 1; }
  // Every cell blank, the cursor at row 1, column 1.
  void clear();

  // Rows 1..H-1 up by one, row H-1 blank; the cursor does not move.
  void scroll();
  // Bytes into the cells from `at` on, within one row, cursor untouched.
  void put_at(CursorPos at, std::string_view bytes);

  // The visible cursor at the model's cursor (column W for a pending wrap)
  // or at `at`, in a shape; kHidden hides it.
  void show_cursor(CursorShape shape);
  void show_cursor_at(CursorPos at, CursorShape shape);
  void flush();
  void set_title(std::string_view text);

  // Release and reclaim around an outside command; the reclaimed cursor on
  // the bottom row makes a line advance. Without an answer the cursor goes
  // to column 1 of its row.
  void release();
  void reclaim();
  void close();

 private:
  CursorPos visible(CursorPos at) const;

  Display* display_;
  int width_ = 80;
  int height_ = 25;
  CursorPos cursor_{1, 1};
  std::optional<CursorPos> resize_report_;
};

}  // namespace base
