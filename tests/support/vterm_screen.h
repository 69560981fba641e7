// A terminal screen emulated in-process by libvterm: bytes written to it as
// a program writes them to its terminal; out come the rows, the cells with
// their colours, the cursor, the window title and the bells. Its answers to
// queries (DSR) go to the answer callback when one is set.
//
//   support::VtermScreen vt(5, 3);
//   vt.write("\x1b[2;4Hab");
//   EXPECT_EQ(vt.row_text(2), "   ab");
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace support {

struct CellInfo {
  std::string text;     // the cell's character as UTF-8 ("" for an empty cell)
  int fg_index = -1;    // palette index of the colours, -1 when default or RGB
  int bg_index = -1;
  bool fg_default = true;
  bool bg_default = true;
};

class VtermScreen {
 public:
  VtermScreen(int cols, int rows);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void write(std::string_view bytes);
  // A new size, as a terminal window resized by its user.
  void resize(int cols, int rows);
  void set_answer(std::function<void(std::string_view)> answer) { answer_ = std::move(answer); }

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Row r (1-based) as UTF-8, trailing blanks removed.
  std::string row_text(int r) const;
  // Every row, joined with '\n', trailing blanks removed.
  std::string screen_text() const;
  CellInfo cell(int r, int c) const;
  // The cursor, 1-based.
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int bells() const { return bells_; }
  // The window title as last set (OSC 0 or 2), and how often it was set.
  const std::string& title() const { return title_; }
  int titles_set() const { return titles_set_; }

 private:
  static int on_bell(void* user);
  static int on_prop(int prop, void* value, void* user);
  static void on_output(const char* s, std::size_t len, void* user);

  int cols_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::function<void(std::string_view)> answer_;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  int bells_ = 0;
  std::string title_;
  int titles_set_ = 0;
};

}  // namespace support
