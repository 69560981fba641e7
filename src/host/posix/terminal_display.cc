#include "host/posix/terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "host/posix/tty_streams.h"
#include "host/posix/window_size_signal.h"

namespace host {

TerminalDisplay::TerminalDisplay(int fd, bool owns_fd, int keyboard_fd, Keyboard& answers,
                                 const TerminalCharset& charset)
    : fd_(fd), owns_fd_(owns_fd), keyboard_fd_(keyboard_fd), answers_(answers), writer_(charset) {
  answers_.on_keys_awaited([this] { keys_awaited(); });
}

TerminalDisplay::~TerminalDisplay() {
  answers_.on_keys_awaited(nullptr);
  give_back_now();
  unguard_ways_out(this);
  if (owns_fd_) ::close(fd_);
}

void TerminalDisplay::give_back_now() noexcept {
  try {
    if (taken_) give_back(std::nullopt, true);
    // An end during an outside command too.
    writer_.restore_title();
    flush();
  } catch (...) {
  }
}

void TerminalDisplay::take() { writer_.take(); }

void TerminalDisplay::keys_awaited() {
  if (!taken_ || breaks_ == TerminalModes::Breaks::kAsKeys) return;
  breaks_ = TerminalModes::Breaks::kAsKeys;
  modes_.set_raw(breaks_);
}

base::DisplayGeometry TerminalDisplay::open() {
  watch_window_size();
  size_changes_seen_ = window_size_changes();
  modes_.keep(fd_, keyboard_fd_);
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    writer_.set_size(size.ws_col, size.ws_row);
  }
  breaks_ = TerminalModes::Breaks::kAsKeys;  // the directory prompt comes first
  modes_.set_raw(breaks_);
  taken_ = true;
  guard_ways_out(this);
  base::DisplayGeometry geometry;
  geometry.width = writer_.width();
  geometry.height = writer_.height();
  geometry.cursor = query_cursor();
  take();
  return geometry;
}

std::optional<base::DisplayGeometry> TerminalDisplay::resized() {
  const unsigned changes = window_size_changes();
  if (changes == size_changes_seen_ || !taken_) return std::nullopt;
  size_changes_seen_ = changes;
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  writer_.set_size(size.ws_col, size.ws_row);
  base::DisplayGeometry geometry{writer_.width(), writer_.height(), query_cursor()};
  writer_.take();  // the scroll region for the new height
  // What the terminal moved onto the bottom row as it resized is no output
  // of ours: the row is left blank, as output always leaves it.
  writer_.put(writer_.height(), 1, std::string(static_cast<std::size_t>(writer_.width()), ' '));
  return geometry;
}

std::optional<base::CursorPos> TerminalDisplay::query_cursor() {
  // A terminal that let one DSR go unanswered answers none: asking again
  // would only wait out the timeout after every outside command.
  if (!queries_answered_) return std::nullopt;
  writer_.query_cursor();
  flush();
  std::optional<base::CursorPos> at =
      answers_.await_cursor_report(kCursorQueryTimeout, breaks_ == TerminalModes::Breaks::kAsSignals);
  if (!at) queries_answered_ = false;
  return at;
}

void TerminalDisplay::put(int row, int col, std::string_view bytes) { writer_.put(row, col, bytes); }

void TerminalDisplay::scroll_text_area() { writer_.scroll_text_area(); }

void TerminalDisplay::clear() { writer_.clear(); }

void TerminalDisplay::show_cursor(base::CursorPos at, base::CursorShape shape) {
  writer_.show_cursor(at, shape);
}

void TerminalDisplay::set_title(std::string_view text) { writer_.set_title(text); }

void TerminalDisplay::flush() {
  if (!writer_.empty()) write_all(fd_, writer_.take_bytes());
}

void TerminalDisplay::give_back(std::optional<base::CursorPos> at, bool own_shape) {
  writer_.give_back(at, own_shape);
  flush();
  modes_.put_back();
  taken_ = false;
}

void TerminalDisplay::release(base::CursorPos at) {
  if (taken_) give_back(at, false);
}

std::optional<base::CursorPos> TerminalDisplay::reclaim() {
  if (taken_) return std::nullopt;
  // The modes as the command left them are the ones CloseConsole restores.
  modes_.keep_current();
  breaks_ = TerminalModes::Breaks::kAsSignals;  // no key is awaited until a prompt asks for one
  modes_.set_raw(breaks_);
  taken_ = true;
  std::optional<base::CursorPos> at = query_cursor();
  if (!at) writer_.carriage_return();
  take();
  writer_.show_cursor(base::CursorPos{}, base::CursorShape::kHidden);
  flush();
  return at;
}

void TerminalDisplay::close(base::CursorPos at) {
  writer_.restore_title();
  if (taken_) {
    give_back(at, true);
  } else {
    flush();
  }
}

}  // namespace host
