// The screen drawn through the console's screen-buffer calls, cell by cell,
// for a console that takes virtual-terminal sequences as text (Wine's does:
// it accepts the mode and then writes the sequences' bytes into the cells).
// What it draws is what TerminalWriter's bytes draw on a terminal: cells
// light grey on black within the window, the text area scrolled, the cursor
// placed, shaped or hidden; the console's own colours and cursor given back.
// Each call takes effect at once: there is nothing to flush.
#pragma once

#include <optional>
#include <string_view>

#include "base/display.h"
#include "host/terminal_charset.h"

namespace host::windows {

class ConsoleCells {
 public:
  // output: the console's output handle (HANDLE).
  explicit ConsoleCells(void* output) : output_(output) {}

  // The window within the screen buffer: row 1, column 1 is (left, top).
  void set_window(int left, int top, int width, int height);

  // The console set up for the run: light grey on black for what is
  // written to it; its colours and cursor kept first, the first time.
  void take();
  // The console's colours back, the cursor shown at `at` (where it stands
  // when none) in the console's own shape or as the underline.
  void give_back(std::optional<base::CursorPos> at, bool own_shape);

  void put(int row, int col, std::string_view bytes);
  void scroll_text_area();
  void clear();
  void show_cursor(base::CursorPos at, base::CursorShape shape);
  // The window title shows the text's characters.
  void set_title(std::string_view text);

 private:
  // Blanks `count` cells from (row, col), light grey on black.
  void blank(int row, int col, int count);
  void place_cursor(base::CursorPos at);
  void shape_cursor(unsigned long size, bool visible);

  void* output_;
  // Every character shown as code page 437's glyph, as a UTF-8 terminal's.
  TerminalCharset glyphs_;
  int left_ = 0, top_ = 0, width_ = 80, height_ = 25;
  bool kept_ = false;
  unsigned short attributes_ = 0;  // the console's own colours
  unsigned long cursor_size_ = 25;
  bool cursor_visible_ = true;
};

}  // namespace host::windows
