// rotulix.exe's console under Wine on a pseudo-terminal whose output feeds
// libvterm: what Wine's console shows of the prompt, a reply typed and
// edited, the run it starts and the closing screen, read as cells.
//
// Wine's console takes virtual-terminal mode and then writes the
// sequences into its cells as text, so rotulix.exe draws it through the
// screen-buffer calls, which Wine turns into the terminal's own sequences.
// Wine reads Home and End only in their ESC [ H and ESC [ F spellings
// (ESC [ 1 ~ and ESC [ 4 ~ come as records without a key), and sends no
// cursor shape: neither is checked here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_screen.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

#ifndef ROTULIX_WINE
#error "ROTULIX_WINE must name the wine program"
#endif
#ifndef ROTULIX_WINE_PREFIX
#error "ROTULIX_WINE_PREFIX must name the Wine prefix of the Windows tests"
#endif
#ifndef ROTULIX_WINDOWS_INSTALL
#error "ROTULIX_WINDOWS_INSTALL must name the Windows test install directory"
#endif

namespace {

using support::PtyScreen;
using namespace std::chrono_literals;

const std::string kPrompt = "Ruta ficheros comprimidos [unidad:\\ruta]:";
constexpr int kReplyCol = 43;  // the prompt and its blank before it

// Wine's first start of a program in a prefix whose server is up takes
// a fraction of a second; under load, seconds.
constexpr auto kStart = 60s;

std::vector<std::string> wine_environment(const std::string& record) {
  std::vector<std::string> env = {"WINEPREFIX=" ROTULIX_WINE_PREFIX, "WINEDEBUG=-all",
                                  "WINEDLLOVERRIDES=mscoree,mshtml=", "TERM=xterm", "LANG=C.UTF-8",
                                  "STAND_IN_RECORD=" + record};
  for (const char* name : {"PATH", "HOME", "USER"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// rotulix.exe started by wine on an 80 x 25 terminal in a scratch
// directory with an area of archives (files that only the stand-in
// extractors read) and a file that is none.
struct WineRun {
  support::ScratchDir dir;
  PtyScreen screen{80, 25};
  std::string area = dir.path() + "/area";

  explicit WineRun(const std::vector<std::string>& archives = {"GAME.ZIP", "Canon & Cia.zip"}) {
    std::filesystem::create_directory(area);
    for (const std::string& name : archives) support::write_file(area + "/" + name, "read by the stand-in only");
    support::write_file(area + "/notes.txt", "no archive");
    PtyScreen::Options options;
    options.cwd = dir.path();
    screen.spawn({ROTULIX_WINE, ROTULIX_WINDOWS_INSTALL "/rotulix.exe"}, wine_environment("Z:" + dir.path() + "/record.bin"),
                 options);
  }
  // The prompt on row 1, the reply after it, the cursor at `col`.
  bool shows(std::string_view reply, int col, std::chrono::milliseconds deadline = 10s) {
    const std::string row = reply.empty() ? kPrompt : kPrompt + " " + std::string(reply);
    return screen.wait_for(
        [&](const PtyScreen& s) { return s.row_text(1) == row && s.cursor_row() == 1 && s.cursor_col() == col; },
        deadline);
  }
};

TEST(WineConsole, PromptOnAClearedScreenThenAnEditedReplyRunsTheArea) {
  WineRun run;
  ASSERT_TRUE(run.shows("", kReplyCol, kStart)) << run.screen.screen_text();
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(run.screen.row_text(r), "") << r;
  // Wine's console puts the terminal in raw mode when the program first
  // waits for keys; typed before, the bytes would be echoed.
  ASSERT_TRUE(run.screen.wait_for_raw());

  // An o with an acute accent, code page 437's 0xA2, shows as itself; two
  // Left and two Backspace take it and the X out, the cursor stays before
  // "ea"; Home and End move it to the reply's ends.
  run.screen.type("ar\xc3\xb3Xea");
  ASSERT_TRUE(run.shows("ar\xc3\xb3Xea", kReplyCol + 6)) << run.screen.row_text(1);
  run.screen.type("\x1b[D\x1b[D\x7f\x7f");
  ASSERT_TRUE(run.shows("area", kReplyCol + 2)) << run.screen.row_text(1) << " col " << run.screen.cursor_col();
  run.screen.type("\x1b[H");
  ASSERT_TRUE(run.shows("area", kReplyCol)) << run.screen.cursor_col();
  run.screen.type("\x1b[F");
  ASSERT_TRUE(run.shows("area", kReplyCol + 4)) << run.screen.cursor_col();

  // Enter runs the area: the listing written, the run's files gone, the
  // closing screen's text on a cleared screen.
  run.screen.type("\r");
  ASSERT_TRUE(run.screen.wait_for_text("Gracias por usar Rotulix", 30s)) << run.screen.screen_text();
  EXPECT_EQ(run.screen.wait_exit(30s), 0);
  EXPECT_EQ(support::read_file(run.area + "/listabbs.txt"),
            "Canon & Cia.zip Descripcion de Canon & Cia.zip \r\n"
            "GAME.ZIP Descripcion de GAME.ZIP \r\n");
  EXPECT_FALSE(support::exists(run.area + "/listazip.dat"));
  EXPECT_FALSE(support::exists(run.area + "/file_id.diz"));
  const std::vector<std::string> closing = {"",
                                            "Rotulix " ROTULIX_VERSION " - Utilidad para Maximus 3.x",
                                            "Programado por el equipo de Rotulix",
                                            "Freeware",
                                            "",
                                            "Gracias por usar Rotulix"};
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(run.screen.row_text(r), r <= 6 ? closing[static_cast<std::size_t>(r - 1)] : "") << r;
  }

  // The title showed the progress, in order, and was given back: Wine's
  // console starts without one.
  const std::string& out = run.screen.raw_output();
  const std::size_t first = out.find("\x1b]0;Rotulix - hechos: 0 - Canon & Cia.zip\x07");
  const std::size_t second = out.find("\x1b]0;Rotulix - hechos: 1 - GAME.ZIP\x07");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(run.screen.emulator().title(), "");
}

// The list command runs on the console: listazip.bat writes each name in
// UTF-8 (chcp 65001 takes on a console), which the host reads back as the
// same name, and the extractor gets it unchanged. Names outside ASCII and names that cmd.exe would read
// as syntax; a .zipx, a folder named .zip and an old list are left out.
TEST(WineConsole, NamesOutsideAsciiAreListedInUtf8AndFound) {
  // In the directory's order, which every case-blind name order agrees on.
  const std::vector<std::string> names = {"50%off.rar",      "bang!.zip",          "Canon & Cia.zip",
                                          "m\xc3\xbasica.zip", "na\xc3\xafve.ARJ",   "semi;colon.rar",
                                          "\xe6\x97\xa5\xe6\x9c\xac.rar"};
  std::vector<std::string> files = names;
  files.push_back("big.zipx");
  WineRun run(files);
  std::filesystem::create_directory(run.area + "/folder.zip");
  support::write_file(run.area + "/listazip.dat", "OLD.ZIP\r\n");
  ASSERT_TRUE(run.shows("", kReplyCol, kStart)) << run.screen.screen_text();
  ASSERT_TRUE(run.screen.wait_for_raw());
  run.screen.type("area\r");
  ASSERT_TRUE(run.screen.wait_for_text("Gracias por usar Rotulix", 30s)) << run.screen.screen_text();
  EXPECT_EQ(run.screen.wait_exit(30s), 0);
  // Each line starts with the name as listed; the extractor got it
  // unchanged (its record), and its description is the cleaner's.
  const std::string listing = support::read_file(run.area + "/listabbs.txt");
  const std::string record = support::read_file(run.dir.path() + "/record.bin");
  std::size_t at = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(listing.compare(at, name.size() + 16, name + " Descripcion de "), 0) << listing;
    at = listing.find("\r\n", at);
    ASSERT_NE(at, std::string::npos);
    at += 2;
    EXPECT_NE(record.find(name + std::string("\0file_id.diz\0", 13)), std::string::npos) << record;
  }
  EXPECT_EQ(at, listing.size()) << listing;
  EXPECT_FALSE(support::exists(run.area + "/listazip.dat"));
}

}  // namespace
