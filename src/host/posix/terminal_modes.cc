#include "host/posix/terminal_modes.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/system_calls.h"

namespace host {
namespace {

// A drain that a signal interrupts sets nothing: it is made again.
void set_modes(int fd, const termios& modes) {
  while (system_calls().tcsetattr(fd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

}  // namespace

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

void TerminalModes::set_raw(Breaks breaks) const {
  for (const Mode& mode : modes_) {
    termios raw = mode.kept;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (breaks == Breaks::kAsSignals) {
      // The break keys are these two whatever the operator's stty says, and
      // no other key makes a signal. NOFLSH: a break must not throw away
      // output already on its way, which could cut an escape sequence.
      raw.c_lflag |= ISIG | NOFLSH;
      raw.c_cc[VINTR] = 0x03;
      raw.c_cc[VQUIT] = 0x1C;
      raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    }
    set_modes(mode.fd, raw);
  }
}

void TerminalModes::put_back() const {
  for (const Mode& mode : modes_) set_modes(mode.fd, mode.kept);
}

}  // namespace host
