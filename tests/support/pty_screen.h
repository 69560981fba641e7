// A program run on a pseudo-terminal whose output feeds libvterm: a real
// terminal screen to read rows, cells and the cursor from. The harness
// answers the program's queries (DSR) through libvterm, types bytes, waits
// on conditions with deadlines, and reaps the program's exit status.
//
//   support::PtyScreen screen(80, 25);
//   screen.spawn({"/path/prog"}, {"LANG=C.UTF-8"});
//   ASSERT_TRUE(screen.wait_for_text("Ruta"));
//   screen.type("abc\r");
//   auto status = screen.wait_exit();   // exit code, or 128 + signal
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace support {

using namespace std::chrono_literals;

class PtyScreen {
 public:
  PtyScreen(int cols, int rows);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  struct Options {
    std::string cwd;          // empty: the current directory
    std::string stdin_path;   // empty: the terminal
    std::string stdout_path;  // empty: the terminal (created/truncated otherwise)
    bool answer_dsr = true;   // false: a terminal that never answers queries
  };

  // Starts argv on the terminal with exactly env as its environment (TERM
  // is added when absent). The terminal is its controlling terminal.
  void spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const Options& options);
  void spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    spawn(argv, env, Options{});
  }

  // Bytes fed to the emulator as if written to the terminal before (or
  // after) the program: earlier shell output, a cursor position.
  void preload(std::string_view bytes);

  // The window resized: the pty's size (the kernel sends SIGWINCH to the
  // terminal's foreground group) and the emulator's, output read before.
  void resize(int cols, int rows);

  // Bytes as typed on the keyboard.
  void type(std::string_view bytes);
  // Types `key` again and again, while the terminal is in raw mode, until
  // the program ends: for a wait that drops the keys typed before it begins
  // (the key prompt's). Gives the exit status as wait_exit() does.
  std::optional<int> type_until_exit(std::string_view key, std::chrono::milliseconds deadline = 10s);

  // Reads the program's output until cond holds or the deadline passes.
  bool wait_for(const std::function<bool(const PtyScreen&)>& cond,
                std::chrono::milliseconds deadline = 10s);
  bool wait_for_text(std::string_view text, std::chrono::milliseconds deadline = 10s);
  // Waits until the program reads the terminal with raw-mode settings, i.e.
  // ECHO and ICANON off (it waits for keys).
  bool wait_for_raw(std::chrono::milliseconds deadline = 10s);
  // Reads whatever comes within `quiet` of silence (bounded by a deadline).
  void settle(std::chrono::milliseconds quiet = 100ms, std::chrono::milliseconds deadline = 5s);

  // The terminal's screen (see VtermScreen).
  const VtermScreen& emulator() const { return vt_; }
  std::string row_text(int r) const { return vt_.row_text(r); }
  std::string screen_text() const { return vt_.screen_text(); }
  CellInfo cell(int r, int c) const { return vt_.cell(r, c); }
  int cursor_row() const { return vt_.cursor_row(); }
  int cursor_col() const { return vt_.cursor_col(); }
  bool cursor_visible() const { return vt_.cursor_visible(); }
  int cursor_shape() const { return vt_.cursor_shape(); }
  int bells() const { return vt_.bells(); }

  // The terminal's modes now (tcgetattr on the master), and as they were
  // when the program started.
  termios modes() const;
  const termios& initial_modes() const { return initial_modes_; }
  // Every byte the program wrote to the terminal.
  const std::string& raw_output() const { return raw_; }

  // The exit status (code, or 128 + signal number); nullopt on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = 10s);
  // Once it has ended: whether a signal ended it, rather than its own exit.
  bool ended_by_signal() const { return ended_by_signal_; }
  void send_signal(int signal);
  int pid() const { return pid_; }

 private:
  bool pump(int timeout_ms);

  int cols_;
  int rows_;
  int master_ = -1;
  int pid_ = -1;
  std::optional<int> status_;
  bool ended_by_signal_ = false;
  bool answer_dsr_ = true;
  VtermScreen vt_;
  std::string raw_;
  termios initial_modes_{};
};

}  // namespace support
