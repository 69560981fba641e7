// The bytes that make a terminal show what the screen model asks for: cells
// put, the text area scrolled, the screen cleared, the cursor placed, hidden
// and shaped, the terminal taken for the run and given back. It does no I/O
// (the display sends what it built). Cells go only inside the W x H grid
// and autowrap is off, so nothing it puts wraps or scrolls the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/display.h"
#include "host/terminal_charset.h"

namespace host {

class TerminalWriter {
 public:
  // charset: the terminal's characters; it outlives the writer.
  explicit TerminalWriter(const TerminalCharset& charset) : charset_(charset) {}

  void set_size(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // The terminal set up for the run: the text area's scroll region,
  // autowrap off, light grey on black. Its cursor is unknown afterwards.
  void take();
  // The terminal's own settings back, the cursor shown at `at` (where it
  // stands when none) as the terminal's own shape or as the underline.
  void give_back(std::optional<base::CursorPos> at, bool own_shape);

  // The bytes' characters from (row, col) on, within the row.
  void put(int row, int col, std::string_view bytes);
  // Rows 1..H-1 up one row, row H-1 blank, row H untouched.
  void scroll_text_area();
  void clear();
  void show_cursor(base::CursorPos at, base::CursorShape shape);
  // Asks where the cursor stands (DSR).
  void query_cursor();
  // The window title shows the text's characters; the terminal's own title
  // is kept first, the first time, and restore_title() brings it back.
  void set_title(std::string_view text);
  void restore_title();
  // The cursor to column 1 of its row.
  void carriage_return();

  bool empty() const { return out_.empty(); }
  // What was built since the last call, emptied.
  std::string take_bytes();

 private:
  void move_to(int row, int col);
  void hide_cursor();

  const TerminalCharset& charset_;
  int width_ = 80;
  int height_ = 25;
  bool cursor_visible_ = true;
  bool title_kept_ = false;
  std::optional<base::CursorPos> real_cursor_;  // where the terminal's cursor is
  std::string out_;
};

}  // namespace host
