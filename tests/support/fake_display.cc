/*
 * Stands in for the console in memory, so that tests can look at what was drawn and decide what is
 * typed. Drawing changes a working grid, and flush() copies it to a second grid that holds what
 * the operator would see. Positions count from 1 while the grids are indexed from 0. The keyboard
 * serves two queues and logs the order of requests, and the streams read from and write to
 * strings.
 */
#include "support/fake_display.h"

#include "base/run_exceptions.h"

namespace support {

// shown_ is copied from cells_, so cells_ must stay declared before it in the class.
FakeDisplay::FakeDisplay(int width, int height, std::optional<base::CursorPos> cursor)
    : width_(width), height_(height), start_cursor_(cursor),
      cells_(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' ')),
      shown_(cells_) {}

void FakeDisplay::flush() {
  ++flushes_;
  shown_ = cells_;
}

std::string FakeDisplay::row(int r) const { return cells_.at(static_cast<std::size_t>(r - 1)); }

std::string FakeDisplay::rows() const {
  std::string out;
  for (int r = 1; r <= height_; ++r) {
    if (r > 1) out += '|';
    out += row(r);
  }
  return out;
}

// Unlike put(), this neither counts nor checks the width: bytes running past the end of the row
// would lengthen it.
void FakeDisplay::write_outside(int r, int c, std::string_view bytes) {
  cells_.at(static_cast<std::size_t>(r - 1)).replace(static_cast<std::size_t>(c - 1), bytes.size(), bytes);
}

void FakeDisplay::resize(int width, int height, std::optional<base::CursorPos> cursor) {
  width_ = width;
  height_ = height;
  for (std::vector<std::string>* grid : {&cells_, &shown_}) {
    grid->resize(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' '));
    // Rows added above already have the new width; this cuts or pads the ones kept, so the top
    // left part of the old picture survives.
    for (std::string& row : *grid) row.resize(static_cast<std::size_t>(width), ' ');
  }
  resized_ = base::DisplayGeometry{width, height, cursor};
}

// The answer is given once and then cleared. Two resizes before a call leave only the later one to
// report.
std::optional<base::DisplayGeometry> FakeDisplay::resized() {
  std::optional<base::DisplayGeometry> r = resized_;
  resized_.reset();
  return r;
}

base::DisplayGeometry FakeDisplay::open() {
  taken_ = true;
  return base::DisplayGeometry{width_, height_, start_cursor_};
}

void FakeDisplay::put(int row, int col, std::string_view bytes) {
  ++puts_;
  // In a row of 80 cells, 2 bytes at column 79 end at 78 + 2 = 80 and fit, while 3 bytes give 81
  // and throw. The put has been counted by then even if it is refused.
  if (row < 1 || row > height_ || col < 1 || col - 1 + static_cast<int>(bytes.size()) > width_) {
    throw std::logic_error("put outside the grid");
  }
  write_outside(row, col, bytes);
}

// The bottom row stays where it is. With a height of 25, rows 2 to 24 move up by one and row 24
// becomes blank. The height must be at least 2.
void FakeDisplay::scroll_text_area() {
  ++scrolls_;
  for (int r = 1; r < height_ - 1; ++r) cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
  cells_[static_cast<std::size_t>(height_ - 2)] = std::string(static_cast<std::size_t>(width_), ' ');
}

void FakeDisplay::clear() {
  for (auto& row : cells_) row.assign(static_cast<std::size_t>(width_), ' ');
}

void FakeDisplay::show_cursor(base::CursorPos at, base::CursorShape shape) {
  if (at.row < 1 || at.row > height_ || at.col < 1 || at.col > width_) {
    throw std::logic_error("cursor outside the grid");
  }
  shape_ = shape;
  // Hiding keeps the last visible position, though the position passed in must still lie within
  // the grid.
  if (shape != base::CursorShape::kHidden) cursor_ = at;
}

void FakeDisplay::release(base::CursorPos at) {
  released_ = true;
  cursor_ = at;
  shape_ = base::CursorShape::kUnderline;
}

std::optional<base::CursorPos> FakeDisplay::reclaim() {
  released_ = false;
  shape_ = base::CursorShape::kHidden;
  return reclaim_answer_;
}

void FakeDisplay::close(base::CursorPos at) {
  taken_ = false;
  cursor_ = at;
  shape_ = base::CursorShape::kUnderline;
}

int FakeStreams::read_input_byte() {
  if (read_ >= input_.size()) return -1;
  // The cast keeps a 0xFF byte at 255, apart from the -1 that marks the end of input.
  return static_cast<unsigned char>(input_[read_++]);
}

base::Key FakeKeyboard::read_key() {
  events_.push_back("read");
  // Keys typed ahead are served before the ordinary ones. The request is logged first, so a read
  // that finds both queues empty still shows in events().
  std::deque<base::Key>& from = ahead_.empty() ? keys_ : ahead_;
  if (from.empty()) throw base::EndSignal{0};
  const base::Key k = from.front();
  from.pop_front();
  // The key has already left its queue, so the callback may add further keys.
  if (on_read) on_read(k);
  return k;
}

void FakeKeyboard::pause(std::chrono::milliseconds length) {
  events_.push_back("pause");
  pauses_.push_back(length);
  if (on_pause) on_pause();
}

void FakeKeyboard::discard_typed_ahead() {
  events_.push_back("discard");
  ++discards_;
  // Keys given through type() stay, because they stand for typing that comes after the discard.
  ahead_.clear();
}

std::vector<base::Key> chars(std::string_view text) {
  std::vector<base::Key> out;
  for (const char c : text) out.push_back(base::char_key(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace support
