// The console's display on a Windows console: the bytes that the shared
// TerminalWriter builds, in virtual-terminal mode, written as they are
// with WriteFile: in UTF-8, to which the console's output code page is
// switched while Rotulix holds it, or in the console's own code page where
// it refuses UTF-8 (the charset is then that page's). A console that
// refuses virtual-terminal mode, or takes it and then writes the sequences
// into its cells as text (a probe at the first open tells), is drawn
// through its screen-buffer calls instead (ConsoleCells). The size and the
// cursor are read from the screen buffer's window, so no cursor query is
// needed. While Rotulix holds the console,
// output is in virtual-terminal mode and input gives keys as records (no
// processed input, so Ctrl-C is a key) with the window's size changes; the
// modes and the output code page are given back at every end.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "base/display.h"
#include "host/terminal_charset.h"
#include "host/terminal_writer.h"
#include "host/windows/console_cells.h"

namespace host::windows {

class ConsoleDisplay final : public base::Display {
 public:
  // output, input: the console's handles (HANDLE); input may be null when
  // standard input is not the console. charset outlives the display.
  ConsoleDisplay(void* output, void* input, const TerminalCharset& charset);
  ~ConsoleDisplay() override;
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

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

  // The keyboard saw a WINDOW_BUFFER_SIZE_EVENT.
  void note_resize() { resize_seen_ = true; }

 private:
  void take_modes();
  // The screen set up for the run, or given back, by the way it is drawn.
  void take_screen();
  void give_back(std::optional<base::CursorPos> at, bool own_shape);
  // The title back as open() found it.
  void restore_title();
  void give_back_modes();
  // The window's size, and the cursor within it (the cells are drawn in
  // that window).
  bool read_geometry(base::DisplayGeometry& out);

  void* output_;
  void* input_;
  TerminalWriter writer_;
  ConsoleCells cells_;
  bool cells_mode_ = false;  // drawn through the screen-buffer calls
  bool probed_ = false;
  unsigned long output_mode_ = 0, input_mode_ = 0;
  unsigned output_code_page_ = 0;
  bool modes_kept_ = false;
  bool taken_ = false;
  std::atomic<bool> resize_seen_{false};
  std::wstring title_;
  bool title_kept_ = false;
};

}  // namespace host::windows
