// The console dialogue: the operator's screen and keyboard, and the standard
// streams when they are redirected. Texts are code page 437 bytes.
//
// The program entry gets the real console from the host (host/host.h):
//   base::Console& console = machine->console();
// It owns the terminal and the standard streams; destroying it gives the
// terminal back as it was found even when close_console() was never reached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/console_link.h"
#include "base/console_streams.h"
#include "base/keys.h"
#include "base/reply_editor.h"
#include "base/screen.h"

namespace base {

class Console : public ConsoleLink {
 public:
  // display: the screen, or null when there is none (clearing and echo then
  // do nothing). keyboard: the terminal's keys, used while standard input is
  // the console; may be null when it is redirected.
  Console(Display* display, KeySource* keyboard, ConsoleStreams& streams)
      : screen_(display), keyboard_(keyboard), streams_(streams) {}

  void open_console();                       // OpenConsole
  void clear_screen();                       // ClearScreen
  void show_text(std::string_view text);     // ShowText
  void show_line(std::string_view text);     // ShowLine
  void show_number_line(std::int16_t n);     // ShowNumberLine
  // AskReply: the prompt, then one reply line by the reply rules. Raises 62
  // when redirected input ends first; throws BreakTyped after "*Break*".
  std::string ask_reply(std::string_view prompt);
  void beep();                               // Beep
  // One line (without its line end) on standard error, for the operator or
  // the log beside the report that follows. Standard error is often the
  // terminal: it is handed over around the line as for an outside command.
  void show_notice(std::string_view line);
  // The name loop's progress, in the terminal window's title while standard
  // output is the console: one call for each archive name, so the calls
  // before it count the archives done.
  void show_progress(std::string_view archive_name);

  void release_console() override;           // ReleaseConsole
  void reclaim_console() override;           // ReclaimConsole
  void write_report(std::string_view bytes) override;
  void key_prompt() override;
  void close_console() override;             // CloseConsole

  // The module's cursor (column W+1 is the pending wrap) and the output
  // column of redirected standard output.
  CursorPos cursor() const { return screen_.cursor(); }
  int output_column() const { return output_column_; }

 private:
  // The echo of the reply being typed: where it begins, how many cells it
  // covered when last drawn and at which width; the prompt before it when
  // the display shows that too.
  struct Echo {
    CursorPos start;
    std::size_t drawn = 0;
    std::string_view prompt;
    int width = 1;
  };

  bool output_redirected() const { return !output_console_; }
  bool echo_shown() const { return output_console_ || input_console_; }

  // Bytes of a text to where texts go, with or without the fit rule.
  void write_text(std::string_view text, bool fit);
  void line_advance();
  void write_prompt(std::string_view prompt);
  // Reads one line with the reply editor until Enter; the break and the end
  // of redirected input leave from here. `prompt`: what the display shows
  // of the prompt just written, drawn again when the display is resized.
  std::string read_reply_line(std::string_view prompt);
  Key next_key();
  // The refused-line sequence, after the line advance that ended the line;
  // `message` (a failure's text) comes first when not empty.
  void redo_from_start(std::string_view message);

  static CursorPos offset_position(CursorPos from, long offset, int width);
  CursorPos echo_position(const Echo& echo, std::size_t index) const;
  // After a resize: the prompt and the reply drawn again in the new size.
  void redraw_after_resize(Echo& echo, const ReplyEditor& editor);
  CursorPos echo_end(const Echo& echo, std::size_t length) const;
  void draw_echo(Echo& echo, const std::string& line, std::size_t position, bool insert);

  Screen screen_;
  KeySource* keyboard_;
  ConsoleStreams& streams_;
  bool input_console_ = true;
  bool output_console_ = true;
  bool closed_ = false;
  int output_column_ = 1;
  long archives_done_ = -1;
  // Redirected input: the byte read last was a CR.
  bool input_after_cr_ = false;
};

}  // namespace base
