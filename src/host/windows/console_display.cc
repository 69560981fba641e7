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

// Whether the console acts on virtual-terminal sequences rather than
// writing their bytes into its cells as text (Wine's console accepts the
// mode and does the latter): DECTCEM's hide, written at the start of the
// cursor's row, must leave the cursor where it was. Cells the probe wrote
// are put back, and the cursor where it stood.
bool acts_on_sequences(HANDLE out) {
  constexpr std::string_view kProbe = "\x1b[?25l";  // DECTCEM
  constexpr SHORT kCells = static_cast<SHORT>(kProbe.size());
  CONSOLE_SCREEN_BUFFER_INFO before;
  if (GetConsoleScreenBufferInfo(out, &before) == 0 || before.dwSize.X < kCells) return true;
  const COORD start{0, before.dwCursorPosition.Y};
  CHAR_INFO saved[kCells];
  SMALL_RECT row{0, start.Y, kCells - 1, start.Y};
  const bool kept = ReadConsoleOutputW(out, saved, COORD{kCells, 1}, COORD{0, 0}, &row) != 0;
  SetConsoleCursorPosition(out, start);
  DWORD n = 0;
  WriteFile(out, kProbe.data(), static_cast<DWORD>(kProbe.size()), &n, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after;
  const bool acts = GetConsoleScreenBufferInfo(out, &after) != 0 && after.dwCursorPosition.X == start.X &&
                    after.dwCursorPosition.Y == start.Y;
  if (!acts && kept) {
    row = SMALL_RECT{0, start.Y, kCells - 1, start.Y};
    WriteConsoleOutputW(out, saved, COORD{kCells, 1}, COORD{0, 0}, &row);
  }
  SetConsoleCursorPosition(out, before.dwCursorPosition);
  return acts;
}

}  // namespace

ConsoleDisplay::ConsoleDisplay(void* output, void* input, const TerminalCharset& charset)
    : output_(output), input_(input), writer_(charset), cells_(output) {}

ConsoleDisplay::~ConsoleDisplay() {
  try {
    restore_title();
    if (taken_) {
      give_back(std::nullopt, true);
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
  const bool terminal = SetConsoleMode(out, kVirtualTerminal | DISABLE_NEWLINE_AUTO_RETURN) != 0 ||
                        SetConsoleMode(out, kVirtualTerminal) != 0;
  // Asked once: the console stays the same console.
  if (!terminal) {
    cells_mode_ = true;
  } else if (!probed_) {
    cells_mode_ = !acts_on_sequences(out);
  }
  probed_ = true;
  if (cells_mode_) SetConsoleMode(out, output_mode_);
  if (in != nullptr) SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
}

void ConsoleDisplay::take_screen() {
  if (cells_mode_) {
    cells_.take();
  } else {
    writer_.take();
  }
}

void ConsoleDisplay::give_back(std::optional<base::CursorPos> at, bool own_shape) {
  if (cells_mode_) {
    cells_.give_back(at, own_shape);
  } else {
    writer_.give_back(at, own_shape);
    flush();
  }
}

void ConsoleDisplay::give_back_modes() {
  if (!modes_kept_) return;
  SetConsoleMode(static_cast<HANDLE>(output_), output_mode_);
  if (input_ != nullptr) SetConsoleMode(static_cast<HANDLE>(input_), input_mode_);
  if (output_code_page_ != 0) SetConsoleOutputCP(output_code_page_);
}

bool ConsoleDisplay::read_geometry(base::DisplayGeometry& out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(static_cast<HANDLE>(output_), &info) == 0) return false;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (width <= 0 || height <= 0) return false;
  cells_.set_window(info.srWindow.Left, info.srWindow.Top, width, height);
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
  take_screen();
  return geometry;
}

std::optional<base::DisplayGeometry> ConsoleDisplay::resized() {
  if (!taken_ || !resize_seen_.exchange(false)) return std::nullopt;
  base::DisplayGeometry geometry;
  if (!read_geometry(geometry)) return std::nullopt;
  if (geometry.width == writer_.width() && geometry.height == writer_.height()) return std::nullopt;
  writer_.set_size(geometry.width, geometry.height);
  take_screen();  // the scroll region for the new height
  return geometry;
}

void ConsoleDisplay::put(int row, int col, std::string_view bytes) {
  if (cells_mode_) {
    cells_.put(row, col, bytes);
  } else {
    writer_.put(row, col, bytes);
  }
}

void ConsoleDisplay::scroll_text_area() {
  if (cells_mode_) {
    cells_.scroll_text_area();
  } else {
    writer_.scroll_text_area();
  }
}

void ConsoleDisplay::clear() {
  if (cells_mode_) {
    cells_.clear();
  } else {
    writer_.clear();
  }
}

void ConsoleDisplay::show_cursor(base::CursorPos at, base::CursorShape shape) {
  if (cells_mode_) {
    cells_.show_cursor(at, shape);
  } else {
    writer_.show_cursor(at, shape);
  }
}

void ConsoleDisplay::set_title(std::string_view text) {
  if (cells_mode_) {
    cells_.set_title(text);
  } else {
    writer_.set_title(text);
  }
}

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
  if (!cells_mode_) writer_.restore_title();
  if (title_kept_) SetConsoleTitleW(title_.c_str());
}

void ConsoleDisplay::release(base::CursorPos at) {
  if (!taken_) return;
  give_back(at, false);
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
  if (cells_mode_) {
    cells_.take();
    cells_.show_cursor(base::CursorPos{}, base::CursorShape::kHidden);
    return at;
  }
  if (!at) writer_.carriage_return();
  writer_.take();
  writer_.show_cursor(base::CursorPos{}, base::CursorShape::kHidden);
  flush();
  return at;
}

void ConsoleDisplay::close(base::CursorPos at) {
  restore_title();
  if (taken_) {
    give_back(at, true);
    give_back_modes();
    taken_ = false;
  } else {
    flush();
  }
}

}  // namespace host::windows
