// The termios modes of the terminals the console uses, the display and, when
// it is another device, the keyboard: kept as they were found, raw mode set
// over them, and the kept modes put back.
#pragma once

#include <termios.h>

#include <vector>

namespace host {

class TerminalModes {
 public:
  // Reads the modes of display_fd and keyboard_fd (-1: none); a keyboard on
  // the same device as the display is kept once.
  void keep(int display_fd, int keyboard_fd);
  // The modes as they stand now become the ones to put back (after an
  // outside command, whose changes CloseConsole keeps).
  void keep_current();

  // How raw mode treats Ctrl-C and Ctrl-\ (0x03, 0x1C).
  enum class Breaks {
    kAsKeys,     // bytes like any other, for the reply editor and the key prompt
    kAsSignals,  // SIGINT and SIGQUIT from the terminal, at whatever moment
                 // they are typed; nothing flushed, Ctrl-Z no stop
  };
  // Raw mode: no echo, no line editing, 8-bit input; the breaks as asked.
  void set_raw(Breaks breaks) const;
  void put_back() const;

 private:
  struct Mode {
    int fd;
    termios kept;
  };
  std::vector<Mode> modes_;
};

}  // namespace host
