#include "host/posix/console_factory.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/posix/keyboard.h"
#include "host/posix/locale.h"
#include "host/posix/iconv_charset.h"
#include "host/posix/terminal_display.h"
#include "host/posix/tty_streams.h"

namespace host {
namespace {

// The real console: the terminal and the streams live as long as it does,
// and are made before the console that uses them.
struct ConsoleParts {
  ConsoleParts() {
    int display_fd = -1;
    bool owns = false;
    if (::isatty(1) == 1) {
      display_fd = 1;
    } else if (const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); tty >= 0) {
      display_fd = tty;
      owns = true;
    } else if (::isatty(0) == 1) {
      display_fd = 0;
    }
    // A run in a background job has no display: it never changes the
    // terminal's modes, which would stop it (SIGTTOU) until brought to the
    // foreground. A terminal that is not this process's controlling
    // terminal has no foreground group to ask about.
    if (display_fd >= 0) {
      const pid_t foreground = ::tcgetpgrp(display_fd);
      if (foreground >= 0 && foreground != ::getpgrp()) {
        if (owns) ::close(display_fd);
        display_fd = -1;
      }
    }
    if (display_fd >= 0) {
      charset = std::make_unique<IconvCharset>(locale_codeset());
      const int keyboard_fd = ::isatty(0) == 1 ? 0 : -1;
      keyboard = std::make_unique<Keyboard>(keyboard_fd >= 0 ? keyboard_fd : display_fd, *charset);
      display = std::make_unique<TerminalDisplay>(display_fd, owns, keyboard_fd, *keyboard, *charset);
    }
  }
  TtyStreams streams;
  std::unique_ptr<TerminalCharset> charset;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<TerminalDisplay> display;
};

class HostConsole final : private ConsoleParts, public base::Console {
 public:
  HostConsole()
      : ConsoleParts(),
        base::Console(display.get(), streams.input_is_console() ? keyboard.get() : nullptr, streams) {}
};

}  // namespace

std::unique_ptr<base::Console> make_console() { return std::make_unique<HostConsole>(); }

}  // namespace host
