/*
 * Feeds a program's output to libvterm and reads the resulting screen back as text, colours and
 * cursor position. While bytes are processed, libvterm calls the static callbacks, which recover
 * the object from the user pointer and update its fields or pass answers on. Callers count rows
 * and columns from 1 and libvterm from 0, so positions are converted on the way in and out.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include <cstdint>

#include "base/utf8.h"

namespace support {
VtermScreen::VtermScreen(int cols, int rows) : cols_(cols), rows_(rows) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps a pointer to this table, so it must outlive the constructor. One table serves
  // all instances because the object travels separately as the user pointer.
  static VTermScreenCallbacks callbacks{};
  callbacks.bell = [](void* user) { return on_bell(user); };
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    return on_prop(static_cast<int>(prop), value, user);
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // With the callbacks already set, the cursor properties that the reset establishes arrive
  // through on_prop.
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &VtermScreen::on_output, this);
}

// The screen belongs to vt_ and is freed with it.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::on_output(const char* s, std::size_t len, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  if (self->answer_) self->answer_(std::string_view(s, len));
}

int VtermScreen::on_bell(void* user) {
  ++static_cast<VtermScreen*>(user)->bells_;
  return 1;
}

int VtermScreen::on_prop(int prop, void* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = v->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = v->number;
  if (prop == VTERM_PROP_TITLE) {
    // A null string is stored as an empty title and still counted, as is the same title set again.
    self->title_ = v->string != nullptr ? v->string : "";
    ++self->titles_set_;
  }
  return 1;
}

void VtermScreen::write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void VtermScreen::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  // libvterm takes rows before columns, the reverse of this class.
  vterm_set_size(vt_, rows, cols);
}

std::string VtermScreen::row_text(int r) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
    // An empty cell becomes a blank so that later characters keep their column: "ab" written at
    // column 4 reads as three blanks, then ab.
    if (cell.chars[0] == 0) {
      if (cell.width == 0) continue;  // the right half of a wide character
      out.push_back(' ');
      continue;
    }
    // A cell can hold a base character followed by combining marks; a zero ends the list unless
    // the array is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      base::append_utf8(out, cell.chars[i]);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string VtermScreen::screen_text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    // Blank rows keep their separator, so an empty screen of 3 rows gives two newlines.
    if (r > 1) out.push_back('\n');
    out += row_text(r);
  }
  return out;
}

CellInfo VtermScreen::cell(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  CellInfo info;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) base::append_utf8(info.text, cell.chars[i]);
  info.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  info.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  // An explicit RGB colour leaves the index at -1 with the default flag false.
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) info.fg_index = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&cell.bg)) info.bg_index = cell.bg.indexed.idx;
  return info;
}

int VtermScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_col() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace support
