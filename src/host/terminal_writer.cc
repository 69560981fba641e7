// Escape sequences sent to the terminal:
//   CUP     ESC [ row ; col H      cursor position
//   ED      ESC [ 2 J              erase the whole display
//   DECSTBM ESC [ 1 ; H-1 r        scroll region = the text area; ESC [ r resets it
//   DECAWM  ESC [ ? 7 l / h        autowrap off / on
//   DECTCEM ESC [ ? 25 l / h       cursor hidden / shown
//   DECSCUSR ESC [ 3 SP q / 1 SP q / 0 SP q   underline / block / the terminal's own
//   SGR     ESC [ 0 ; 37 ; 40 m    light grey on black; ESC [ 0 m the default
//   DSR     ESC [ 6 n              cursor position report, answered ESC [ r ; c R
//   EL      ESC [ 2 K              erase the row (a one-row text area)
//   XTWINOPS ESC [ 22 ; 0 t / ESC [ 23 ; 0 t   title pushed / popped
//   OSC 2   ESC ] 2 ; text BEL     the window title
//   CR                             column 1 of the cursor's row
//   LF at the bottom margin scrolls the region up one row.
#include "host/terminal_writer.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::string_view kEraseDisplay = "\x1b[2J";            // ED
constexpr std::string_view kEraseRow = "\x1b[2K";                // EL
constexpr std::string_view kResetScrollRegion = "\x1b[r";        // DECSTBM
constexpr std::string_view kAutowrapOff = "\x1b[?7l";            // DECAWM
constexpr std::string_view kAutowrapOn = "\x1b[?7h";             // DECAWM
constexpr std::string_view kHideCursor = "\x1b[?25l";            // DECTCEM
constexpr std::string_view kShowCursor = "\x1b[?25h";            // DECTCEM
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";        // DECSCUSR
constexpr std::string_view kBlockCursor = "\x1b[1 q";            // DECSCUSR
constexpr std::string_view kOwnCursorShape = "\x1b[0 q";         // DECSCUSR
constexpr std::string_view kGreyOnBlack = "\x1b[0;37;40m";       // SGR
constexpr std::string_view kDefaultColours = "\x1b[0m";          // SGR
constexpr std::string_view kQueryCursor = "\x1b[6n";             // DSR
constexpr std::string_view kPushTitle = "\x1b[22;0t";           // XTWINOPS
constexpr std::string_view kPopTitle = "\x1b[23;0t";            // XTWINOPS
constexpr std::string_view kSetTitle = "\x1b]2;";               // OSC 2, ended by BEL

std::string cursor_position(int row, int col) {  // CUP
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string scroll_region(int top, int bottom) {  // DECSTBM
  return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

}  // namespace

void TerminalWriter::set_size(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void TerminalWriter::take() {
  // DECSTBM needs top < bottom: a one-row text area gets no region, and
  // scroll_text_area() blanks its row instead.
  out_ += height_ >= 3 ? scroll_region(1, height_ - 1) : std::string(kResetScrollRegion);
  out_ += kAutowrapOff;
  out_ += kGreyOnBlack;
  real_cursor_.reset();  // DECSTBM homes the cursor
}

void TerminalWriter::give_back(std::optional<base::CursorPos> at, bool own_shape) {
  out_ += kDefaultColours;
  out_ += kResetScrollRegion;
  out_ += kAutowrapOn;
  if (at) {
    out_ += cursor_position(at->row, at->col);
  }
  out_ += own_shape ? kOwnCursorShape : kUnderlineCursor;
  out_ += kShowCursor;
  cursor_visible_ = true;
  real_cursor_ = at;
}

void TerminalWriter::hide_cursor() {
  if (cursor_visible_) {
    out_ += kHideCursor;
    cursor_visible_ = false;
  }
}

void TerminalWriter::move_to(int row, int col) {
  if (real_cursor_ && real_cursor_->row == row && real_cursor_->col == col) return;
  out_ += cursor_position(row, col);
  real_cursor_ = base::CursorPos{row, col};
}

void TerminalWriter::put(int row, int col, std::string_view bytes) {
  if (row < 1 || row > height_ || col < 1 || col > width_) return;
  bytes = bytes.substr(0, static_cast<std::size_t>(width_ - col + 1));
  if (bytes.empty()) return;
  hide_cursor();
  move_to(row, col);
  out_ += charset_.show(bytes);
  const int end = col + static_cast<int>(bytes.size());
  // With autowrap off the cursor stops in column W after a full row: where
  // exactly is the terminal's own business, so the next put places it again.
  if (end <= width_) {
    real_cursor_ = base::CursorPos{row, end};
  } else {
    real_cursor_.reset();
  }
}

void TerminalWriter::scroll_text_area() {
  hide_cursor();
  const int bottom = height_ - 1;
  if (bottom >= 2) {
    out_ += cursor_position(bottom, 1);
    out_ += '\n';  // at the bottom margin of the region: scrolls rows 1..H-1
  } else {
    out_ += cursor_position(1, 1);
    out_ += kEraseRow;
  }
  real_cursor_ = base::CursorPos{std::max(bottom, 1), 1};
}

void TerminalWriter::clear() {
  hide_cursor();
  out_ += kGreyOnBlack;
  out_ += kEraseDisplay;
}

void TerminalWriter::show_cursor(base::CursorPos at, base::CursorShape shape) {
  if (shape == base::CursorShape::kHidden) {
    hide_cursor();
    return;
  }
  move_to(at.row, at.col);
  out_ += shape == base::CursorShape::kBlock ? kBlockCursor : kUnderlineCursor;
  out_ += kShowCursor;
  cursor_visible_ = true;
}

void TerminalWriter::query_cursor() { out_ += kQueryCursor; }

void TerminalWriter::set_title(std::string_view text) {
  if (!title_kept_) {
    out_ += kPushTitle;
    title_kept_ = true;
  }
  out_ += kSetTitle;
  // The charset shows no byte as a control, so no byte of the text can end
  // the OSC string or start another sequence.
  out_ += charset_.show(text);
  out_ += '\x07';
}

void TerminalWriter::restore_title() {
  if (!title_kept_) return;
  out_ += kPopTitle;
  title_kept_ = false;
}

void TerminalWriter::carriage_return() {
  out_ += '\r';
  if (real_cursor_) real_cursor_->col = 1;
}

std::string TerminalWriter::take_bytes() {
  std::string bytes;
  bytes.swap(out_);
  return bytes;
}

}  // namespace host
