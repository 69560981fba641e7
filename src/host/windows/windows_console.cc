#include "host/windows/windows_console.h"

#include <windows.h>

#include <string>

#include "host/terminal_charset.h"
#include "host/windows/code_page_charset.h"
#include "host/windows/console_display.h"
#include "host/windows/console_keyboard.h"
#include "host/windows/windows_streams.h"

namespace host::windows {
namespace {

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// The console's character set: UTF-8, which the display switches the
// console's output to while it holds it, so that every glyph of code page
// 437 shows; the console's own code page where it refuses UTF-8.
std::unique_ptr<TerminalCharset> console_charset() {
  const UINT was = GetConsoleOutputCP();
  if (was == CP_UTF8 || SetConsoleOutputCP(CP_UTF8) != 0) {
    if (was != CP_UTF8) SetConsoleOutputCP(was);
    return std::make_unique<TerminalCharset>();
  }
  return std::make_unique<CodePageCharset>(std::to_string(was));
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
    charset = console_charset();
    display = std::make_unique<ConsoleDisplay>(out, keys ? in : nullptr, *charset);
    if (keys) keyboard = std::make_unique<ConsoleKeyboard>(in, display.get());
  }
  WindowsStreams streams;
  std::unique_ptr<TerminalCharset> charset;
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
