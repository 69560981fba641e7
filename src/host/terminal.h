// The terminal: the display and the keyboard of the console on a POSIX
// terminal. Raw mode with ISIG off while Rotulix owns it; a scroll region
// over the text area and autowrap off so that only the screen model wraps;
// the cursor asked for with DSR; cells in light grey on black; code page 437
// bytes shown as their characters on a UTF-8 terminal. The destructor gives
// the terminal back as it was found when close() was never reached.
#pragma once

#include <termios.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/display.h"
#include "base/keys.h"
#include "host/key_decoder.h"

namespace host {

class Terminal : public base::Display, public base::KeySource {
 public:
  // display_fd: the terminal written to (owned when owns_fd); keyboard_fd:
  // the terminal keys are read from, or -1. utf8: the locale's characters.
  Terminal(int display_fd, bool owns_fd, int keyboard_fd, bool utf8);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Display.
  base::DisplayGeometry open() override;
  void put(int row, int col, std::string_view bytes) override;
  void scroll_text_area() override;
  void clear() override;
  void show_cursor(base::CursorPos at, base::CursorShape shape) override;
  void flush() override;
  void release(base::CursorPos at) override;
  std::optional<base::CursorPos> reclaim() override;
  void close(base::CursorPos at) override;

  // Gives the terminal back as found, if it is taken; never throws.
  void give_back_now() noexcept;

  // KeySource.
  base::Key read_key() override;
  void discard_typed_ahead() override;
  void pause(std::chrono::milliseconds length) override;

  // How long a begun escape sequence waits for its next byte, and how long
  // the terminal has to answer a cursor query.
  static constexpr int kEscapeTimeoutMs = 50;
  static constexpr int kCursorQueryTimeoutMs = 150;

 private:
  struct Mode {
    int fd;
    termios saved;
  };

  void take();              // raw mode, scroll region, autowrap off, colours
  void give_back(std::optional<base::CursorPos> at, bool own_shape);
  void raw_mode();
  std::optional<base::CursorPos> query_cursor();
  void move_to(int row, int col);
  void hide_cursor();
  // Reads what the keyboard has within timeout_ms (-1: wait), into input_.
  bool read_input(int timeout_ms);

  int fd_;
  bool owns_fd_;
  int keyboard_fd_;
  bool utf8_;
  int width_ = 80;
  int height_ = 25;
  std::deque<Mode> modes_;   // the terminals' modes as found
  bool taken_ = false;
  bool cursor_visible_ = true;
  std::optional<base::CursorPos> real_cursor_;  // where the terminal's cursor is
  std::string out_;          // the update being built, sent by flush()
  std::string input_;        // keyboard bytes not yet decoded
  KeyDecoder decoder_;
  std::deque<base::Key> keys_;
};

// The console of the program: standard streams and the controlling terminal
// (standard output when it is one, else /dev/tty, else none).
std::unique_ptr<base::Console> make_console();

}  // namespace host
