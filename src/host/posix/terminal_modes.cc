#include "host/posix/terminal_modes.h"

#include <sys/stat.h>

namespace host {

void TerminalModes::keep(int display_fd, int keyboard_fd) {
  modes_.clear();
  struct stat display_stat {};
  const bool display_known = ::fstat(display_fd, &display_stat) == 0;
  for (const int fd : {display_fd, keyboard_fd}) {
    if (fd < 0) continue;
    if (fd == keyboard_fd && fd != display_fd && display_known) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_rdev == display_stat.st_rdev) continue;
    }
    termios kept{};
    if (::tcgetattr(fd, &kept) == 0) modes_.push_back(Mode{fd, kept});
  }
}

void TerminalModes::keep_current() {
  for (Mode& mode : modes_) ::tcgetattr(mode.fd, &mode.kept);
}

void TerminalModes::set_raw() const {
  for (const Mode& mode : modes_) {
    termios raw = mode.kept;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(mode.fd, TCSADRAIN, &raw);
  }
}

void TerminalModes::put_back() const {
  for (const Mode& mode : modes_) ::tcsetattr(mode.fd, TCSADRAIN, &mode.kept);
}

}  // namespace host
