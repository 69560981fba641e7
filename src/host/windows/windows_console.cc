#include "host/windows/windows_console.h"

#include <windows.h>

#include "host/terminal_charset.h"
#include "host/windows/console_display.h"
#include "host/windows/console_keyboard.h"
#include "host/windows/windows_streams.h"

namespace host::windows {
namespace {

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// The console's parts live as long as the console that uses them, and are
// made before it: the display when standard output is the console, the
// keyboard when standard input is too.
struct ConsoleParts {
  ConsoleParts() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!is_console(out)) return;
    const bool keys = is_console(in);
    display = std::make_unique<ConsoleDisplay>(out, keys ? in : nullptr, charset);
    if (keys) keyboard = std::make_unique<ConsoleKeyboard>(in, display.get());
  }
  WindowsStreams streams;
  // The display writes UTF-16, so every code page 437 glyph shows.
  TerminalCharset charset;
  std::unique_ptr<ConsoleDisplay> display;
  std::unique_ptr<ConsoleKeyboard> keyboard;
};

class HostConsole final : private ConsoleParts, public base::Console {
 public:
  HostConsole()
      : ConsoleParts(), base::Console(display.get(), streams.input_is_console() ? keyboard.get() : nullptr, streams) {}
};

}  // namespace

std::unique_ptr<base::Console> make_console() { return std::make_unique<HostConsole>(); }

}  // namespace host::windows
