#include "base/screen.h"

#include <algorithm>
#include <string>

namespace base {

void Screen::open() {
  DisplayGeometry geometry;
  if (display_ != nullptr) geometry = display_->open();
  // A text area needs at least one row above the bottom row.
  width_ = std::max(geometry.width, 1);
  height_ = std::max(geometry.height, 2);
  // Unknown: take the bottom row, where a full terminal leaves its cursor;
  // the rule below then moves output into the text area.
  CursorPos at = geometry.cursor.value_or(CursorPos{height_, 1});
  at.row = std::clamp(at.row, 1, height_);
  at.col = std::clamp(at.col, 1, width_);
  cursor_ = at;
  if (cursor_.row == height_) {
    scroll();
    cursor_.row = height_ - 1;
  }
}

bool Screen::follow_resize() {
  if (display_ == nullptr) return false;
  const std::optional<DisplayGeometry> geometry = display_->resized();
  if (!geometry) return false;
  width_ = std::max(geometry->width, 1);
  height_ = std::max(geometry->height, 2);
  // The model's cursor is kept, not the terminal's: the display moves its
  // cursor only to put or to show it, so after a clearing, say, it need not
  // stand where output goes next. Column W+1 stays the pending wrap of the
  // new width.
  cursor_.row = std::clamp(cursor_.row, 1, height_);
  cursor_.col = std::clamp(cursor_.col, 1, width_ + 1);
  resize_report_ = geometry->cursor;
  if (resize_report_) *resize_report_ = visible(*resize_report_);
  if (cursor_.row == height_) {
    scroll();
    cursor_.row = height_ - 1;
    if (resize_report_ && resize_report_->row > 1) --resize_report_->row;
  }
  return true;
}

void Screen::put_byte(unsigned char byte) {
  if (cursor_.col > width_) line_advance();
  const char c = static_cast<char>(byte);
  put_at(cursor_, std::string_view(&c, 1));
  ++cursor_.col;
}

void Screen::put_text(std::string_view bytes) {
  while (!bytes.empty()) {
    if (cursor_.col > width_) line_advance();
    const std::size_t room = static_cast<std::size_t>(width_ - cursor_.col + 1);
    const std::size_t n = std::min(room, bytes.size());
    put_at(cursor_, bytes.substr(0, n));
    cursor_.col += static_cast<int>(n);
    bytes.remove_prefix(n);
  }
}

void Screen::line_advance() {
  cursor_.col = 1;
  line_feed();
}

void Screen::line_feed() {
  if (cursor_.row >= height_ - 1) {
    scroll();
    cursor_.row = height_ - 1;
  } else {
    ++cursor_.row;
  }
}

void Screen::clear() {
  if (display_ != nullptr) display_->clear();
  cursor_ = CursorPos{1, 1};
}

void Screen::scroll() {
  if (display_ != nullptr) display_->scroll_text_area();
}

void Screen::put_at(CursorPos at, std::string_view bytes) {
  if (display_ == nullptr || at.row < 1 || at.row > height_ || at.col > width_) return;
  const std::size_t room = static_cast<std::size_t>(width_ - at.col + 1);
  display_->put(at.row, at.col, bytes.substr(0, std::min(room, bytes.size())));
}

CursorPos Screen::visible(CursorPos at) const {
  return CursorPos{std::clamp(at.row, 1, height_), std::clamp(at.col, 1, width_)};
}

void Screen::show_cursor(CursorShape shape) { show_cursor_at(cursor_, shape); }

void Screen::show_cursor_at(CursorPos at, CursorShape shape) {
  if (display_ != nullptr) display_->show_cursor(visible(at), shape);
}

void Screen::flush() {
  if (display_ != nullptr) display_->flush();
}

void Screen::set_title(std::string_view text) {
  if (display_ != nullptr) display_->set_title(text);
}

void Screen::release() {
  if (display_ != nullptr) display_->release(visible(cursor_));
}

void Screen::reclaim() {
  if (display_ == nullptr) return;
  const std::optional<CursorPos> at = display_->reclaim();
  if (at) {
    cursor_ = CursorPos{std::clamp(at->row, 1, height_), std::clamp(at->col, 1, width_)};
  } else {
    cursor_.col = 1;
  }
  if (cursor_.row == height_) line_advance();
  follow_resize();  // a resize while the command ran
  display_->flush();
}

void Screen::close() {
  if (display_ != nullptr) display_->close(visible(cursor_));
}

}  // namespace base
