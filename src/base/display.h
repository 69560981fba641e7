// The display as the screen model drives it: a grid of W x H cells on which
// bytes are put at a place, the text area (rows 1..H-1) scrolled, the whole
// grid blanked, and the visible cursor placed and shaped. The host terminal
// and the test fake implement it. Changes may be held until flush().
#pragma once

#include <optional>
#include <string_view>

namespace base {

struct CursorPos {
  int row = 1;
  int col = 1;
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
};

enum class CursorShape { kHidden, kUnderline, kBlock };

struct DisplayGeometry {
  int width = 80;
  int height = 25;
  // Where the cursor stands when the display is taken; none when unknown.
  std::optional<CursorPos> cursor;
};

class Display {
 public:
  virtual ~Display() = default;

  // Takes the display for the run (break checking off, text area set up).
  virtual DisplayGeometry open() = 0;
  // The display's new size, with the cursor when the display says where it
  // stands, when it changed size since open() or the last call; the text
  // area is then set up for the new size and the bottom row blanked.
  virtual std::optional<DisplayGeometry> resized() = 0;

  // The bytes' characters in cells (row, col).. of one row, light grey on
  // black; they never reach past column W.
  virtual void put(int row, int col, std::string_view bytes) = 0;
  // Rows 2..H-1 move up one row, row H-1 becomes blank; row H stays.
  virtual void scroll_text_area() = 0;
  // Every cell blank, light grey on black.
  virtual void clear() = 0;
  // The visible cursor at (row, col), 1 <= col <= W, in a shape or hidden.
  virtual void show_cursor(CursorPos at, CursorShape shape) = 0;
  // Sends what the calls since the last flush changed.
  virtual void flush() = 0;
  // The terminal window's title (not a cell of the grid) shows the text's
  // characters; close() gives the terminal its own title back.
  virtual void set_title(std::string_view text) = 0;

  // Around an outside command: the operator's modes back with the cursor
  // shown as the underline at `at`; then taken back, giving where the
  // command left the cursor (none when the display does not say).
  virtual void release(CursorPos at) = 0;
  virtual std::optional<CursorPos> reclaim() = 0;

  // The display given back as it was found, the cursor shown at `at`.
  virtual void close(CursorPos at) = 0;
};

}  // namespace base
