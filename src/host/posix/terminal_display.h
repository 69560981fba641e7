// The console's display on a terminal descriptor: the bytes that the
// TerminalWriter builds, sent in one write per flush; raw mode while Rotulix
// holds the terminal; the size read from the terminal and the cursor asked
// for with DSR, until the terminal leaves one query unanswered. The
// destructor gives the terminal back as it was found when close() was never
// reached.
//
// Ctrl-C and Ctrl-\ are keys while keys are awaited (from the opening, and
// from the moment the keyboard is asked for one), so that the reply editor
// and the key prompt see them; from the end of an outside command until
// keys are awaited again (the name loop) they are signals, so that one
// typed at any moment ends the run, and so are the bytes 0x03 and 0x1C
// found among the terminal's answer to a cursor query then.
#pragma once

#include <optional>

#include "base/display.h"
#include "host/exit_guards.h"
#include "host/posix/keyboard.h"
#include "host/posix/terminal_modes.h"
#include "host/terminal_writer.h"

namespace host {

class TerminalDisplay : public base::Display, public GiveBack {
 public:
  // fd: the terminal written to (closed at the end when owns_fd).
  // keyboard_fd: the terminal keys are read from, or -1; its modes are kept
  // with the display's. answers: where the terminal's answers are read.
  // charset: the terminal's characters, which outlive the display.
  TerminalDisplay(int fd, bool owns_fd, int keyboard_fd, Keyboard& answers,
                  const TerminalCharset& charset);
  ~TerminalDisplay();
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  base::DisplayGeometry open() override;
  std::optional<base::DisplayGeometry> resized() override;
  void put(int row, int col, std::string_view bytes) override;
  void scroll_text_area() override;
  void clear() override;
  void show_cursor(base::CursorPos at, base::CursorShape shape) override;
  void flush() override;
  void set_title(std::string_view text) override;
  void release(base::CursorPos at) override;
  std::optional<base::CursorPos> reclaim() override;
  void close(base::CursorPos at) override;

  void give_back_now() noexcept override;

  // How long the terminal has to answer a cursor query.
  static constexpr std::chrono::milliseconds kCursorQueryTimeout{150};

 private:
  void take();  // the writer's set-up, raw mode being set
  void keys_awaited();
  void give_back(std::optional<base::CursorPos> at, bool own_shape);
  std::optional<base::CursorPos> query_cursor();

  int fd_;
  bool owns_fd_;
  int keyboard_fd_;
  Keyboard& answers_;
  TerminalModes modes_;
  TerminalWriter writer_;
  bool taken_ = false;
  TerminalModes::Breaks breaks_ = TerminalModes::Breaks::kAsKeys;
  bool queries_answered_ = true;
  unsigned size_changes_seen_ = 0;
};

}  // namespace host
