/*
 * Draws the closing screen on a fake display that already holds other output, then reads back its
 * rows and the console's cursor. Shown does the drawing in its constructor, so a test has just to
 * build one with a size and a version and look at the result. The row texts are compared at full
 * width, blanks included.
 */
#include "listing/closing_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/machine.h"
#include "support/fake_display.h"
#include "support/memory_host.h"

namespace listing {
namespace {

// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& text, int width) { return text + std::string(width - text.size(), ' '); }

// The screen shown on a display of the given size, after other output.
struct Shown {
  Shown(int width, int height, const std::string& version)
      : display(width, height), streams(true, true), console(&display, nullptr, streams),
        files(fs, processes, console) {
    console.open_console();
    // Without the clearing this line would still stand in row 1, which the first test expects
    // blank.
    console.show_line("earlier output that the clearing removes");
    RunState state;
    base::TrapModel traps;
    Services s{console, files, traps, state};
    show_closing_screen(s, version);
  }
  // Members are built in this order, so display and streams must stay before console, and fs,
  // processes and console before files, which is given them.
  support::FakeDisplay display;
  support::FakeStreams streams;
  base::Console console;
  support::MemoryFileSystem fs;
  support::NoProcesses processes;
  base::Machine files;
};

TEST(ClosingScreen, SixRowsAndTheCursorOnTheSeventh) {
  Shown shown(80, 25, "1.0");
  const std::string rows[] = {"", "Rotulix 1.0 - Utilidad para Maximus 3.x", "Programado por el equipo de Rotulix",
                              "Freeware", "", "Gracias por usar Rotulix"};
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(shown.display.row(r), padded(r <= 6 ? rows[r - 1] : "", 80));
  }
  EXPECT_EQ(shown.console.cursor().row, 7);
  EXPECT_EQ(shown.console.cursor().col, 1);
  EXPECT_EQ(shown.streams.output(), "") << "a display, not redirected output";
}

TEST(ClosingScreen, TitleRowFitsThirtyNineColumns) {
  Shown shown(39, 10, "1.0");
  // The title with a three-character version is exactly 39 characters, so it needs no padding.
  EXPECT_EQ(shown.display.row(2), "Rotulix 1.0 - Utilidad para Maximus 3.x");
  EXPECT_EQ(shown.display.row(3), padded("Programado por el equipo de Rotulix", 39));
  EXPECT_EQ(shown.display.row(6), padded("Gracias por usar Rotulix", 39));
  EXPECT_EQ(shown.console.cursor().row, 7);
}

TEST(ClosingScreen, EmptyVersionLeavesTwoBlanks) {
  Shown shown(80, 25, "");
  EXPECT_EQ(shown.display.row(2), padded("Rotulix  - Utilidad para Maximus 3.x", 80));
}

}  // namespace
}  // namespace listing
