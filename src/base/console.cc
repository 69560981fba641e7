#include "base/console.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "base/errors.h"
#include "base/reply_editor.h"
#include "base/reply_rules.h"
#include "base/run_exceptions.h"

namespace base {
namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kBreak = "*Break*";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kCrLf = "\r\n";
// The most of an archive name that the window title shows.
constexpr std::size_t kTitleNameBytes = 200;
// The short pause of the key prompt, after its text, before keys typed
// ahead are dropped.
constexpr std::chrono::milliseconds kKeyPromptPause{250};

// A sign position (blank or minus), the digits, one blank.
std::string number_field(std::int16_t n) {
  const int value = n;
  std::string field(1, value < 0 ? '-' : ' ');
  field += std::to_string(std::abs(value));
  field += ' ';
  return field;
}

// Floor division, for echo rows that have scrolled off the top.
long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void Console::open_console() {
  input_console_ = streams_.input_is_console();
  output_console_ = streams_.output_is_console();
  screen_.open();
  screen_.show_cursor(CursorShape::kHidden);
  screen_.flush();
}

void Console::clear_screen() {
  screen_.follow_resize();
  screen_.clear();
  screen_.flush();
}

void Console::write_text(std::string_view text, bool fit) {
  const long n = static_cast<long>(text.size());
  const long width = screen_.width();
  // The free cells of the row; redirected output may stand past column W,
  // where an empty text still needs no room.
  const auto free_cells = [width](long column) { return std::max(0L, width - (column - 1)); };
  if (output_redirected()) {
    if (fit && output_column_ != 1 && (n > 255 || n > free_cells(output_column_))) {
      line_advance();
    }
    streams_.write_output(text);
    output_column_ += static_cast<int>(n);
    return;
  }
  const int column = screen_.cursor().col;
  if (fit && column != 1 && (n > 255 || n > free_cells(column))) screen_.line_advance();
  screen_.put_text(text);
}

void Console::line_advance() {
  if (output_redirected()) {
    streams_.write_output(kCrLf);
    output_column_ = 1;
    return;
  }
  screen_.line_advance();
}

// Each operation reaches the display as one update.
void Console::show_text(std::string_view text) {
  screen_.follow_resize();
  write_text(text, true);
  screen_.flush();
}

void Console::show_line(std::string_view text) {
  screen_.follow_resize();
  write_text(text, true);
  line_advance();
  screen_.flush();
}

void Console::show_number_line(std::int16_t n) {
  screen_.follow_resize();
  write_text(number_field(n), true);
  line_advance();
  screen_.flush();
}

void Console::beep() {
  screen_.flush();
  streams_.write_output("\x07");
}

void Console::show_notice(std::string_view line) {
  release_console();
  std::string bytes(line);
  bytes += '\n';
  streams_.write_error(bytes);
  reclaim_console();
}

void Console::show_progress(std::string_view archive_name) {
  ++archives_done_;
  if (!output_console_ || !screen_.has_display()) return;
  std::string title = "Rotulix - hechos: " + std::to_string(archives_done_) + " - ";
  title += archive_name.substr(0, kTitleNameBytes);
  screen_.set_title(title);
  screen_.flush();
}

void Console::write_prompt(std::string_view prompt) { write_text(prompt, false); }

std::string Console::ask_reply(std::string_view prompt) {
  for (;;) {
    screen_.follow_resize();
    write_prompt(prompt);
    const std::string line = read_reply_line(output_redirected() ? std::string_view{} : prompt);
    std::optional<std::string> value;
    ErrorCode failure = 0;
    try {
      value = reply_value(line);
    } catch (const std::bad_alloc&) {
      failure = code::kOutOfStringSpace;
    } catch (const RaisedError& e) {
      failure = e.code();
    }
    if (failure != 0) {
      redo_from_start(error_text(failure));
    } else if (!value) {
      redo_from_start({});
    } else {
      return *value;
    }
  }
}

void Console::redo_from_start(std::string_view message) {
  if (!message.empty()) {
    line_advance();
    write_text(message, false);
  }
  line_advance();
  write_text(kRedoFromStart, false);
  line_advance();
}

Key Console::next_key() {
  if (input_console_ && keyboard_ != nullptr) return keyboard_->read_key();
  const int byte = streams_.read_input_byte();
  if (byte < 0) return key(KeyKind::kEndOfInput);
  // A line piped in ends in LF, one written on DOS in CR LF: each is one
  // end, so the LF right after a CR is no key of its own.
  const bool after_cr = input_after_cr_;
  input_after_cr_ = byte == '\r';
  if (byte == '\n' && after_cr) return key(KeyKind::kNone);
  return key_of_input_byte(static_cast<unsigned char>(byte));
}

// The cell `offset` cells after (or before) `from` on a grid of `width`
// columns, rows counted on past the grid's edges.
CursorPos Console::offset_position(CursorPos from, long offset, int width) {
  const long w = width;
  const long linear = (from.row - 1L) * w + (from.col - 1L) + offset;
  const long row = floor_div(linear, w);
  return CursorPos{static_cast<int>(row + 1), static_cast<int>(linear - row * w + 1)};
}

CursorPos Console::echo_position(const Echo& echo, std::size_t index) const {
  return offset_position(echo.start, static_cast<long>(index), screen_.width());
}

void Console::redraw_after_resize(Echo& echo, const ReplyEditor& editor) {
  // Where the prompt began, in the old width; above row 1 when a long reply
  // had scrolled it off the top.
  const int old_width = echo.width;
  const long prompt_length = static_cast<long>(echo.prompt.size());
  const CursorPos old_origin = offset_position(echo.start, -prompt_length, old_width);
  // The terminal keeps, cuts or moves the old drawing as it likes on a
  // resize, and several resizes may have come at once, so nothing of it is
  // trusted: the prompt and the reply are drawn as a fresh draw at the new
  // size would draw them. The prompt begins again on its own row, kept
  // within the new text area (the top row when it had scrolled off), in its
  // column; from there to the end of the text area every cell is blanked
  // first, and rows the terminal may have moved the old drawing up into
  // (where it left the cursor, less the cursor's rows into the echo) too.
  const int width = screen_.width();
  const int text_rows = screen_.height() - 1;
  const CursorPos origin{std::clamp(old_origin.row, 1, text_rows), std::min(old_origin.col, width)};
  long top = origin.row;
  if (const std::optional<CursorPos> visible = screen_.resize_report()) {
    const long cursor_rows_in =
        floor_div(old_origin.col - 1L + prompt_length + static_cast<long>(editor.position()), old_width);
    top = std::clamp(visible->row - cursor_rows_in, 1L, top);
  }
  const std::string blanks(static_cast<std::size_t>(width), ' ');
  for (long row = top; row <= text_rows; ++row) {
    screen_.put_at(CursorPos{static_cast<int>(row), row == origin.row ? origin.col : 1}, blanks);
  }
  Echo whole{origin, 0, {}, width};
  const std::string text = std::string(echo.prompt) + editor.buffer();
  draw_echo(whole, text, echo.prompt.size() + editor.position(), editor.insert_mode());
  echo.start = offset_position(whole.start, prompt_length, width);
  echo.drawn = editor.buffer().size();
  echo.width = width;
}

CursorPos Console::echo_end(const Echo& echo, std::size_t length) const {
  if (length == 0) return echo.start;
  CursorPos last = echo_position(echo, length - 1);
  ++last.col;
  return last;
}

void Console::draw_echo(Echo& echo, const std::string& line, std::size_t position,
                        bool insert) {
  const int text_rows = screen_.height() - 1;
  if (!line.empty()) {
    // Rows past the text area scroll it up, the echo's start with it.
    int last_row = echo_position(echo, line.size() - 1).row;
    while (last_row > text_rows) {
      screen_.scroll();
      --echo.start.row;
      --last_row;
    }
  }
  const std::size_t cells = std::max(line.size(), echo.drawn);
  std::string run;
  CursorPos run_start{};
  for (std::size_t i = 0; i < cells; ++i) {
    const CursorPos at = echo_position(echo, i);
    if (run.empty()) run_start = at;
    run.push_back(i < line.size() ? line[i] : ' ');
    if (at.col == screen_.width() || i + 1 == cells) {
      screen_.put_at(run_start, run);
      run.clear();
    }
  }
  echo.drawn = line.size();
  echo.width = screen_.width();
  const CursorPos cursor =
      position < line.size() ? echo_position(echo, position) : echo_end(echo, line.size());
  screen_.show_cursor_at(cursor, insert ? CursorShape::kBlock : CursorShape::kUnderline);
  screen_.flush();
}

std::string Console::read_reply_line(std::string_view prompt) {
  ReplyEditor editor;
  Echo echo{screen_.cursor(), 0, prompt, screen_.width()};
  const bool shown = echo_shown();
  if (shown) draw_echo(echo, editor.buffer(), 0, false);
  // The cursor goes to the end of the typed line before whatever follows.
  const auto to_end = [&] {
    if (!shown) return;
    CursorPos end = echo_end(echo, editor.buffer().size());
    // A line longer than the text area can have scrolled its end off the
    // top after it shrank: output goes on from the top row then.
    if (end.row < 1) end = CursorPos{1, 1};
    screen_.set_cursor(end);
    screen_.show_cursor(CursorShape::kHidden);
  };
  for (;;) {
    const Key key = next_key();
    if (key.kind == KeyKind::kEndOfInput) {
      to_end();
      screen_.flush();
      raise_error(code::kInputPastEndOfFile);
    }
    if (key.kind == KeyKind::kResize) {
      if (screen_.follow_resize() && shown) redraw_after_resize(echo, editor);
      continue;
    }
    const ReplyEditor::Outcome outcome = editor.feed(key);
    if (editor.beeped()) beep();
    if (outcome == ReplyEditor::Outcome::kBreak) {
      to_end();
      if (input_console_ && keyboard_ != nullptr) keyboard_->discard_typed_ahead();
      write_text(kBreak, false);
      screen_.flush();
      throw BreakTyped{};
    }
    if (outcome == ReplyEditor::Outcome::kEnter) {
      to_end();
      if (output_redirected()) {
        streams_.write_output(editor.buffer());
        streams_.write_output(kCrLf);
        output_column_ = 1;
        if (input_console_) screen_.line_advance();
      } else {
        screen_.line_advance();
      }
      screen_.flush();
      return editor.buffer();
    }
    if (shown) draw_echo(echo, editor.buffer(), editor.position(), editor.insert_mode());
  }
}

void Console::release_console() {
  screen_.flush();
  screen_.release();
}

void Console::reclaim_console() { screen_.reclaim(); }

void Console::write_report(std::string_view bytes) {
  screen_.follow_resize();
  if (output_redirected()) {
    streams_.write_output(bytes);
    for (const char c : bytes) {
      if (c == '\r') {
        output_column_ = 1;
      } else if (c != '\n') {
        ++output_column_;
      }
    }
    return;
  }
  for (const char c : bytes) {
    if (c == '\r') {
      screen_.carriage_return();
    } else if (c == '\n') {
      screen_.line_feed();
    } else {
      screen_.put_byte(static_cast<unsigned char>(c));
    }
  }
  screen_.flush();
}

void Console::key_prompt() {
  if (!input_console_ || !output_console_ || keyboard_ == nullptr) return;
  write_report(kCrLf);
  write_report(kHitAnyKey);
  // The keys typed ahead, and those typed in the pause while the text is
  // read, are dropped, so that the key that answers it is one typed after.
  keyboard_->pause(kKeyPromptPause);
  keyboard_->discard_typed_ahead();
  try {
    for (KeyKind kind = KeyKind::kNone; kind == KeyKind::kNone || kind == KeyKind::kResize;) {
      kind = keyboard_->read_key().kind;
      if (kind == KeyKind::kResize) screen_.follow_resize();
    }
  } catch (const EndSignal&) {
    // The run is ending already: an end signal from outside ends the wait
    // like a key, so that CloseConsole still follows. The signal stays
    // recorded for the program entry.
  }
  write_report(kCrLf);
}

void Console::close_console() {
  if (closed_) return;
  closed_ = true;
  screen_.flush();
  screen_.close();
}

}  // namespace base
