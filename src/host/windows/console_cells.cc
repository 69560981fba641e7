/*
 * Draws into a rectangle of the console's screen buffer. set_window says where that rectangle
 * lies, and the drawing calls turn their 1-based rows and columns into buffer coordinates from it.
 * take keeps the console's colours and cursor size before it changes the colours, and give_back
 * relies on what was kept. Text passes through the glyph table and to_wide before it reaches the
 * cells.
 */
#include "host/windows/console_cells.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "host/windows/wide_text.h"

namespace host::windows {
namespace {

constexpr WORD kGreyOnBlack = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
// The cursor's height in percent of a cell: the underline, the block.
constexpr DWORD kUnderline = 25;
constexpr DWORD kBlock = 100;

}  // namespace

void ConsoleCells::set_window(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  // At least 1 each, since place_cursor clamps to 1 up to these, and std::clamp needs a lower
  // bound no greater than the upper.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void ConsoleCells::take() {
  const HANDLE out = static_cast<HANDLE>(output_);
  // Later calls, such as ConsoleDisplay's after a resize, must not keep the grey set below as the
  // console's own colours.
  if (!kept_) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info) != 0) attributes_ = info.wAttributes;
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(out, &cursor) != 0) cursor_size_ = cursor.dwSize;
    kept_ = true;
  }
  SetConsoleTextAttribute(out, kGreyOnBlack);
}

void ConsoleCells::give_back(std::optional<base::CursorPos> at, bool own_shape) {
  if (kept_) SetConsoleTextAttribute(static_cast<HANDLE>(output_), attributes_);
  if (at) place_cursor(*at);
  shape_cursor(own_shape ? cursor_size_ : kUnderline, true);
}

void ConsoleCells::blank(int row, int col, int count) {
  if (count <= 0) return;
  const HANDLE out = static_cast<HANDLE>(output_);
  // With left_ 0 and top_ 100, row 1, column 1 is cell (0, 100). A fill runs on into the next
  // buffer row when count passes the row's end, so callers keep it within width_.
  const COORD at{static_cast<SHORT>(left_ + col - 1), static_cast<SHORT>(top_ + row - 1)};
  DWORD n = 0;
  FillConsoleOutputCharacterW(out, L' ', static_cast<DWORD>(count), at, &n);
  FillConsoleOutputAttribute(out, kGreyOnBlack, static_cast<DWORD>(count), at, &n);
}

void ConsoleCells::put(int row, int col, std::string_view bytes) {
  if (row < 1 || row > height_ || col < 1 || col > width_) return;
  // Cut at the right edge: at width 80 and column 79, two bytes remain.
  bytes = bytes.substr(0, static_cast<std::size_t>(width_ - col + 1));
  if (bytes.empty()) return;
  // Each byte is one cell, and each of code page 437's glyphs one UTF-16
  // unit: the cells written are the bytes' count.
  const std::wstring text = to_wide(glyphs_.show(bytes));
  const HANDLE out = static_cast<HANDLE>(output_);
  const COORD at{static_cast<SHORT>(left_ + col - 1), static_cast<SHORT>(top_ + row - 1)};
  DWORD n = 0;
  WriteConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(text.size()), at, &n);
  FillConsoleOutputAttribute(out, kGreyOnBlack, static_cast<DWORD>(text.size()), at, &n);
}

void ConsoleCells::scroll_text_area() {
  const int bottom = height_ - 1;  // the text area's last row
  if (bottom < 2) {
    blank(1, 1, width_);
    return;
  }
  const SHORT left = static_cast<SHORT>(left_);
  const SHORT right = static_cast<SHORT>(left_ + width_ - 1);
  // With top_ 0 and height_ 25, buffer rows 1 to 23 move up by one and the clip is rows 0 to 23,
  // which leaves the window's last row, 24, untouched.
  const SMALL_RECT moved{left, static_cast<SHORT>(top_ + 1), right, static_cast<SHORT>(top_ + bottom - 1)};
  const SMALL_RECT area{left, static_cast<SHORT>(top_), right, static_cast<SHORT>(top_ + bottom - 1)};
  CHAR_INFO fill;
  fill.Char.UnicodeChar = L' ';
  fill.Attributes = kGreyOnBlack;
  ScrollConsoleScreenBufferW(static_cast<HANDLE>(output_), &moved, &area, COORD{left, static_cast<SHORT>(top_)},
                             &fill);
  // The fill covers what moved away; row H-1 blank for certain.
  blank(bottom, 1, width_);
}

void ConsoleCells::clear() {
  for (int row = 1; row <= height_; ++row) blank(row, 1, width_);
}

void ConsoleCells::place_cursor(base::CursorPos at) {
  const int row = std::clamp(at.row, 1, height_);
  const int col = std::clamp(at.col, 1, width_);
  SetConsoleCursorPosition(static_cast<HANDLE>(output_),
                           COORD{static_cast<SHORT>(left_ + col - 1), static_cast<SHORT>(top_ + row - 1)});
}

void ConsoleCells::shape_cursor(unsigned long size, bool visible) {
  const CONSOLE_CURSOR_INFO info{size, visible ? TRUE : FALSE};
  SetConsoleCursorInfo(static_cast<HANDLE>(output_), &info);
  cursor_visible_ = visible;
}

void ConsoleCells::show_cursor(base::CursorPos at, base::CursorShape shape) {
  if (shape == base::CursorShape::kHidden) {
    // Hiding twice is skipped. The size must be valid even for a hidden cursor, as the call takes
    // 1 to 100 percent.
    if (cursor_visible_) shape_cursor(kUnderline, false);
    return;
  }
  place_cursor(at);
  shape_cursor(shape == base::CursorShape::kBlock ? kBlock : kUnderline, true);
}

void ConsoleCells::set_title(std::string_view text) { SetConsoleTitleW(to_wide(glyphs_.show(text)).c_str()); }

}  // namespace host::windows
