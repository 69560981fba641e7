#include "host/windows/console_display.h"

#include <windows.h>

#include <string>
#include <string_view>


namespace host::windows {
namespace {

// The window title stack (CSI 22 t, CSI 23 t) is not the console's: its
// title is kept and given back through the console's own calls. Wine's
// console shows everything after such a sequence as text.
std::string without_title_stack(std::string bytes) {
  for (const std::string_view sequence : {std::string_view("\x1b[22;0t"), std::string_view("\x1b[23;0t")}) {
    for (std::size_t at = bytes.find(sequence); at != std::string::npos; at = bytes.find(sequence, at)) {
      bytes.erase(at, sequence.size());
    }
  }
  return bytes;
}
}  // namespace

ConsoleDisplay::ConsoleDisplay(void* output, void* input, const TerminalCharset& charset)
    : output_(output), input_(input), writer_(charset) {}

ConsoleDisplay::~ConsoleDisplay() {
  try {
    restore_title();
    if (taken_) {
      writer_.give_back(std::nullopt, true);
      flush();
      give_back_modes();
    }
  } catch (...) {
  }
}

void ConsoleDisplay::take_modes() {
  const HANDLE out = static_cast<HANDLE>(output_);
  const HANDLE in = static_cast<HANDLE>(input_);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) != 0) output_mode_ = mode;
  if (in != nullptr && GetConsoleMode(in, &mode) != 0) input_mode_ = mode;
  output_code_page_ = GetConsoleOutputCP();
  modes_kept_ = true;
  SetConsoleOutputCP(CP_UTF8);
  // Consoles that do not know DISABLE_NEWLINE_AUTO_RETURN (Wine) refuse the
  // whole mode with it: virtual-terminal mode is then set without it.
  constexpr DWORD kVirtualTerminal = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  if (SetConsoleMode(out, kVirtualTerminal | DISABLE_NEWLINE_AUTO_RETURN) == 0) SetConsoleMode(out, kVirtualTerminal);
  if (in != nullptr) SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
}

void ConsoleDisplay::give_back_modes() {
  if (!modes_kept_) return;
  SetConsoleMode(static_cast<HANDLE>(output_), output_mode_);
  if (input_ != nullptr) SetConsoleMode(static_cast<HANDLE>(input_), input_mode_);
  if (output_code_page_ != 0) SetConsoleOutputCP(output_code_page_);
}

bool ConsoleDisplay::read_geometry(base::DisplayGeometry& out) const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(static_cast<HANDLE>(output_), &info) == 0) return false;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (width <= 0 || height <= 0) return false;
  out.width = width;
  out.height = height;
  const int row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
  const int col = info.dwCursorPosition.X - info.srWindow.Left + 1;
  out.cursor.reset();
  if (row >= 1 && row <= height && col >= 1 && col <= width) out.cursor = base::CursorPos{row, col};
  return true;
}

base::DisplayGeometry ConsoleDisplay::open() {
  take_modes();
  wchar_t title[1024];
  const DWORD length = GetConsoleTitleW(title, 1024);
  title_kept_ = length > 0 || GetLastError() == ERROR_SUCCESS;
  title_.assign(title, length);
  base::DisplayGeometry geometry;
  if (read_geometry(geometry)) writer_.set_size(geometry.width, geometry.height);
  geometry.width = writer_.width();
  geometry.height = writer_.height();
  taken_ = true;
  writer_.take();
  return geometry;
}

std::optional<base::DisplayGeometry> ConsoleDisplay::resized() {
  if (!taken_ || !resize_seen_.exchange(false)) return std::nullopt;
  base::DisplayGeometry geometry;
  if (!read_geometry(geometry)) return std::nullopt;
  if (geometry.width == writer_.width() && geometry.height == writer_.height()) return std::nullopt;
  writer_.set_size(geometry.width, geometry.height);
  writer_.take();  // the scroll region for the new height
  return geometry;
}

void ConsoleDisplay::put(int row, int col, std::string_view bytes) { writer_.put(row, col, bytes); }
void ConsoleDisplay::scroll_text_area() { writer_.scroll_text_area(); }
void ConsoleDisplay::clear() { writer_.clear(); }
void ConsoleDisplay::show_cursor(base::CursorPos at, base::CursorShape shape) { writer_.show_cursor(at, shape); }
void ConsoleDisplay::set_title(std::string_view text) { writer_.set_title(text); }

void ConsoleDisplay::flush() {
  if (writer_.empty()) return;
  // The writer's bytes are in the charset's set, which is the console's
  // output code page while Rotulix holds it.
  const std::string bytes = without_title_stack(writer_.take_bytes());
  const HANDLE out = static_cast<HANDLE>(output_);
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 8192));
    if (WriteFile(out, bytes.data() + done, want, &n, nullptr) == 0 || n == 0) return;
    done += n;
  }
}

void ConsoleDisplay::restore_title() {
  writer_.restore_title();
  if (title_kept_) SetConsoleTitleW(title_.c_str());
}

void ConsoleDisplay::release(base::CursorPos at) {
  if (!taken_) return;
  writer_.give_back(at, false);
  flush();
  give_back_modes();
  taken_ = false;
}

std::optional<base::CursorPos> ConsoleDisplay::reclaim() {
  if (taken_) return std::nullopt;
  take_modes();
  taken_ = true;
  base::DisplayGeometry geometry;
  std::optional<base::CursorPos> at;
  if (read_geometry(geometry)) at = geometry.cursor;
  if (!at) writer_.carriage_return();
  writer_.take();
  writer_.show_cursor(base::CursorPos{}, base::CursorShape::kHidden);
  flush();
  return at;
}

void ConsoleDisplay::close(base::CursorPos at) {
  restore_title();
  if (taken_) {
    writer_.give_back(at, true);
    flush();
    give_back_modes();
    taken_ = false;
  } else {
    flush();
  }
}

}  // namespace host::windows
