// Test doubles for the console: a display of W x H cells that records what
// the screen model puts where, the standard streams as byte strings, and a
// keyboard fed from a list of keys.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "base/console_streams.h"
#include "base/display.h"
#include "base/keys.h"

namespace support {

class FakeDisplay : public base::Display {
 public:
  FakeDisplay(int width, int height, std::optional<base::CursorPos> cursor = base::CursorPos{1, 1});

  // The bytes of a row (1-based), every cell one byte; blanks are ' '.
  std::string row(int r) const;
  // Every row joined with '|', for compact comparisons.
  std::string rows() const;
  // Row r as the last flush() sent it: what the operator sees.
  std::string shown_row(int r) const { return shown_.at(static_cast<std::size_t>(r - 1)); }
  char cell(int r, int c) const { return cells_[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]; }

  base::CursorPos visible_cursor() const { return cursor_; }
  base::CursorShape cursor_shape() const { return shape_; }
  int puts() const { return puts_; }
  int flushes() const { return flushes_; }
  int scrolls() const { return scrolls_; }
  bool taken() const { return taken_; }
  bool released() const { return released_; }

  // What the next reclaim() answers.
  void set_reclaim_answer(std::optional<base::CursorPos> at) { reclaim_answer_ = at; }
  // Cells written directly, as an outside command would.
  void write_outside(int r, int c, std::string_view bytes);

  // The display takes a new size; the next resized() tells it.
  void resize(int width, int height, std::optional<base::CursorPos> cursor = std::nullopt);

  base::DisplayGeometry open() override;
  std::optional<base::DisplayGeometry> resized() override;
  void put(int row, int col, std::string_view bytes) override;
  void scroll_text_area() override;
  void clear() override;
  void show_cursor(base::CursorPos at, base::CursorShape shape) override;
  void flush() override;
  void set_title(std::string_view text) override { title_ = text; }
  const std::string& title() const { return title_; }
  void release(base::CursorPos at) override;
  std::optional<base::CursorPos> reclaim() override;
  void close(base::CursorPos at) override;

 private:
  int width_;
  int height_;
  std::optional<base::CursorPos> start_cursor_;
  std::vector<std::string> cells_;
  std::vector<std::string> shown_;
  std::string title_;
  std::optional<base::DisplayGeometry> resized_;
  base::CursorPos cursor_{1, 1};
  base::CursorShape shape_ = base::CursorShape::kUnderline;
  std::optional<base::CursorPos> reclaim_answer_;
  int puts_ = 0;
  int flushes_ = 0;
  int scrolls_ = 0;
  bool taken_ = false;
  bool released_ = false;
};

class FakeStreams : public base::ConsoleStreams {
 public:
  FakeStreams(bool input_console, bool output_console, std::string input = {})
      : input_console_(input_console), output_console_(output_console), input_(std::move(input)) {}

  bool input_is_console() const override { return input_console_; }
  bool output_is_console() const override { return output_console_; }
  void write_output(std::string_view bytes) override { output_ += bytes; }
  void write_error(std::string_view bytes) override { error_ += bytes; }
  int read_input_byte() override;

  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }

 private:
  bool input_console_;
  bool output_console_;
  std::string input_;
  std::size_t read_ = 0;
  std::string output_;
  std::string error_;
};

// Keys as typed; when they run out, read_key() throws EndSignal{0}, so a
// test that waits for more keys than it gave fails instead of hanging.
class FakeKeyboard : public base::KeySource {
 public:
  explicit FakeKeyboard(std::vector<base::Key> keys = {}) : keys_(keys.begin(), keys.end()) {}
  void type(std::vector<base::Key> keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // Keys that count as typed ahead: dropped by discard_typed_ahead().
  void type_ahead(std::vector<base::Key> keys) { ahead_.insert(ahead_.end(), keys.begin(), keys.end()); }

  base::Key read_key() override;
  void discard_typed_ahead() override;
  // Pauses take no time here; they are only counted, and on_pause runs.
  void pause(std::chrono::milliseconds length) override;
  int discards() const { return discards_; }
  const std::vector<std::chrono::milliseconds>& pauses() const { return pauses_; }
  // "read", "discard" and "pause", in the order they were asked for.
  const std::vector<std::string>& events() const { return events_; }
  std::function<void()> on_pause;
  // Runs for every key read, before it is given back.
  std::function<void(base::Key)> on_read;

 private:
  std::deque<base::Key> keys_;
  std::deque<base::Key> ahead_;
  int discards_ = 0;
  std::vector<std::chrono::milliseconds> pauses_;
  std::vector<std::string> events_;
};

// Character keys for each byte of text.
std::vector<base::Key> chars(std::string_view text);

}  // namespace support
