// Whole runs of the built program on a pseudo-terminal read through
// libvterm: what the operator sees, row by row, and where the cursor is.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/run_end.h"
#include "listing/steps.h"
#include "support/listing_fixture.h"
#include "support/pty_screen.h"

namespace listing_test {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;
const std::string kPromptRow = "Ruta ficheros comprimidos [unidad:\\ruta]:";  // its last blank trimmed
const std::string kRetryRow = "Reintenta, o pulsa <intro> para abortar:";

class ListingPty : public testing::Test {
 protected:
  std::vector<std::string> env() const {
    return {"PATH=" + f_.bin_dir() + ":/usr/bin:/bin", "COMSPEC=" + f_.bin_dir() + "/comspec",
            "HOME=" + f_.root(), "LANG=C.UTF-8", "TERM=xterm"};
  }
  support::PtyScreen::Options options() const {
    support::PtyScreen::Options o;
    o.cwd = f_.start_dir();
    return o;
  }
  // Starts the program after a few lines of other output, so that the
  // clearing shows.
  void start() {
    screen_.spawn({"/bin/sh", "-c", "printf 'old output\\nmore old output\\n'; exec \"$0\"", rotulix_binary()},
                  env(), options());
  }
  // An interpreter that starts `runs` times and then cannot be started any
  // more (it takes its own execute bits): the next RunCommand fails with
  // "Illegal function call", which no trap takes.
  void interpreter_that_runs(int runs) {
    const std::string comspec = f_.bin_dir() + "/comspec";
    ListingFixture::write_file(comspec,
                               "#!/bin/sh\n"
                               "n=$(cat \"$0.runs\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$0.runs\"\n"
                               "[ $n -lt " + std::to_string(runs) + " ] || chmod a-x \"$0\"\n"
                               "exec /bin/sh -c \"$2\"\n",
                               0755);
  }
  void expect_rows(const std::vector<std::string>& rows) {
    for (int r = 1; r <= kRows; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_EQ(screen_.row_text(r), r <= static_cast<int>(rows.size()) ? rows[r - 1] : "");
    }
  }
  void expect_cursor(int row, int col) {
    EXPECT_EQ(screen_.cursor_row(), row);
    EXPECT_EQ(screen_.cursor_col(), col);
  }
  void expect_closing_screen() {
    expect_rows({"", "Rotulix 1.0 - Utilidad para Maximus 3.x", "Programado por el equipo de Rotulix", "Freeware", "",
                 "Gracias por usar Rotulix"});
    expect_cursor(7, 1);
  }

  ListingFixture f_;
  support::PtyScreen screen_{kCols, kRows};
};

TEST_F(ListingPty, PromptOnAClearedScreenThenClosingScreen) {
  f_.set_list_file("A.ZIP\r\n");
  f_.set_description("A.ZIP", "Juego de naves\r\n");
  start();
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  ASSERT_TRUE(screen_.wait_for_raw());
  expect_rows({kPromptRow});
  expect_cursor(1, 43);

  screen_.type(f_.archive_dir());
  ASSERT_TRUE(screen_.wait_for_text(f_.archive_dir()));
  EXPECT_EQ(screen_.row_text(1), kPromptRow + " " + f_.archive_dir());
  screen_.type("\r");
  ASSERT_EQ(screen_.wait_exit(), 0);
  screen_.settle();
  expect_closing_screen();
  EXPECT_EQ(ListingFixture::read_file(f_.archive_dir() + "/listabbs.txt"), "A.ZIP Juego de naves \r\n");
}

// --help and --version answer on standard output and leave the terminal
// alone: the screen keeps what stood on it, nothing is cleared or asked. An
// option that is not ours is refused the same way, on standard error, with
// status 2, even beside one of ours.
TEST_F(ListingPty, OptionsAreAnsweredOrRefusedLeavingTheTerminalAlone) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string first_row;
  } kCases[] = {
      {{"--help"}, 0, "Usage: rotulix"},
      {{"-h"}, 0, "Usage: rotulix"},
      {{"--version"}, 0, "Rotulix 1.0"},
      {{"-V"}, 0, "Rotulix 1.0"},
      {{"--hlep"}, 2, "rotulix: unknown option '--hlep'; see 'rotulix --help'"},
      {{"-"}, 2, "rotulix: unknown option '-'; see 'rotulix --help'"},
      {{"C:\\", "--help", "-x"}, 2, "rotulix: unknown option '-x'; see 'rotulix --help'"},
      {{"-\x1b]2;owned\x07"}, 2, "rotulix: unknown option '-\\x1b]2;owned\\x07'; see 'rotulix --help'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.back());
    support::PtyScreen screen(kCols, kRows);
    std::vector<std::string> argv = {"/bin/sh", "-c", "printf 'old output\\n'; exec \"$0\" \"$@\"", rotulix_binary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    screen.spawn(argv, env(), options());
    ASSERT_EQ(screen.wait_exit(), c.status);
    screen.settle();
    EXPECT_EQ(screen.row_text(1), "old output");
    EXPECT_EQ(screen.row_text(2), c.first_row);
    EXPECT_EQ(screen.raw_output().find('\x1b'), std::string::npos) << "no control sequence reached the terminal";
  }
}

// A Linux path is longer than DOS's 255 bytes: a 300-byte reply, wrapped
// over the rows and edited with Left, Del and Home, names the directory
// listed, not its parent cut at 255 bytes.
TEST_F(ListingPty, ReplyLongerThanARowIsShownEditedAndListed) {
  const std::string parent = f_.archive_dir() + "/" + std::string(253 - f_.archive_dir().size(), 'p');
  ASSERT_EQ(parent.size(), 254u);
  const std::string dir = parent + "/SUB" + std::string(42, 'c');
  ASSERT_EQ(dir.size(), 300u);
  std::filesystem::create_directories(dir);
  f_.set_list_file("A.ZIP\r\n");
  f_.set_description("A.ZIP", "Juego\r\n");
  start();
  ASSERT_TRUE(screen_.wait_for_raw());
  // A stray Q first and a Z ten bytes from the end, then mended.
  screen_.type("Q" + dir.substr(0, 290) + "Z" + dir.substr(290));
  std::string keys;
  for (int i = 0; i < 11; ++i) keys += "\x1b[D";
  screen_.type(keys + "\x1b[3~\x1b[H\x1b[3~");
  // 42 + 300 cells over five rows of 80, the cursor back at the reply's start.
  const std::string shown = kPromptRow + " " + dir;
  ASSERT_TRUE(screen_.wait_for([&](const support::PtyScreen& s) {
    std::string rows;
    for (int r = 1; r <= 5; ++r) rows += s.row_text(r);
    return rows == shown && s.cursor_row() == 1 && s.cursor_col() == 43;
  })) << screen_.screen_text();
  EXPECT_EQ(screen_.row_text(6), "");
  screen_.type("\r");
  ASSERT_EQ(screen_.wait_exit(), 0);
  EXPECT_EQ(f_.list_command_dirs(), std::vector<std::string>{std::filesystem::canonical(dir)});
  EXPECT_EQ(ListingFixture::read_file(dir + "/listabbs.txt"), "A.ZIP Juego \r\n");
  EXPECT_FALSE(ListingFixture::exists(parent + "/listabbs.txt"));
}

TEST_F(ListingPty, DirectoryNotFoundDialogue) {
  f_.set_list_file("");
  start();
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  screen_.type("/no/such/dir\r");
  ASSERT_TRUE(screen_.wait_for_text("Reintenta"));
  screen_.settle();
  expect_rows({"", "Directorio no encontrado", kRetryRow});
  expect_cursor(3, 42);

  // A second wrong reply: the dialogue again, on a cleared screen.
  screen_.type("/no/other");
  ASSERT_TRUE(screen_.wait_for_text("/no/other"));
  screen_.type("\r");
  ASSERT_TRUE(screen_.wait_for([](const support::PtyScreen& s) {
    return s.row_text(3) == kRetryRow && s.cursor_row() == 3 && s.cursor_col() == 42;
  }));
  screen_.settle();
  expect_rows({"", "Directorio no encontrado", kRetryRow});

  screen_.type(f_.archive_dir() + "\r");
  ASSERT_EQ(screen_.wait_exit(), 0);
  screen_.settle();
  expect_closing_screen();
  EXPECT_EQ(f_.list_command_dirs().size(), 1u);
}

// A trap's message that ends the run stays on the screen behind the key
// prompt, until a key: the closing screen that follows clears it.
TEST_F(ListingPty, TrapMessagesWaitForAKeyBeforeTheClosingScreen) {
  const std::string locked = f_.root() + "/locked";
  const struct {
    const char* what;
    std::string directory;
    std::string message;
    int status;
  } kCases[] = {
      {"no list file", f_.archive_dir(), "No he encontrado ficheros .zip, .arj o .rar", base::kExitSuccess},
      // No search bit for anybody: refused for root too.
      {"a directory that may not be entered", locked, "Error irrecuperable, c\u00f3digo  75", base::kExitFailure},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::mkdir(locked.c_str(), 0600), 0);
    support::PtyScreen screen(kCols, kRows);
    screen.spawn({rotulix_binary()}, env(), options());
    ASSERT_TRUE(screen.wait_for_text("Ruta ficheros"));
    screen.type(c.directory + "\r");
    ASSERT_TRUE(screen.wait_for_text("Hit any key"));
    screen.settle();
    EXPECT_EQ(screen.row_text(1), kPromptRow + " " + c.directory);
    EXPECT_EQ(screen.row_text(2), "");
    EXPECT_EQ(screen.row_text(3), c.message);
    EXPECT_EQ(screen.row_text(4), "");
    EXPECT_EQ(screen.row_text(5), "Hit any key to return to system");
    EXPECT_FALSE(screen.wait_exit(std::chrono::milliseconds(300)).has_value()) << "ended before a key";
    ASSERT_EQ(screen.type_until_exit("x"), c.status);
    screen.settle();
    EXPECT_EQ(screen.row_text(2), "Rotulix 1.0 - Utilidad para Maximus 3.x");
    EXPECT_EQ(screen.row_text(6), "Gracias por usar Rotulix");
    ::rmdir(locked.c_str());
  }
}

TEST_F(ListingPty, UntrappedErrorShowsTheReportAndWaitsForAKey) {
  f_.set_list_file("A.ZIP\r\nB.ZIP\r\n");
  f_.set_description("A.ZIP", "a");
  f_.set_description("B.ZIP", "b");
  interpreter_that_runs(2);  // the list command and A's extractor
  start();
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  screen_.type(f_.archive_dir() + "\r");
  ASSERT_TRUE(screen_.wait_for_text("Hit any key to return to system"));
  ASSERT_TRUE(screen_.wait_for_raw());
  char report[96];
  std::snprintf(report, sizeof report, "Illegal function call in line 0 of module ROTULX10 at address %04X:%04X",
                listing::steps::kRunExtractor.segment, listing::steps::kRunExtractor.offset);
  expect_rows({kPromptRow + " " + f_.archive_dir(), "", report, "", "Hit any key to return to system"});
  EXPECT_FALSE(screen_.wait_exit(std::chrono::milliseconds(300)).has_value()) << "ended before a key";
  ASSERT_EQ(screen_.type_until_exit("x"), base::kExitFailure);
  screen_.settle();
  expect_cursor(6, 1);
  EXPECT_EQ(ListingFixture::read_file(f_.archive_dir() + "/listabbs.txt"), "A.ZIP a \r\n");
}

// A second run in the directory of a run that holds the listing: the line
// on standard error, which is the terminal here, stands on its own row
// before the report, and the report and its key prompt follow as ever.
TEST_F(ListingPty, ListingHeldByAnotherRunIsNamedBeforeTheReport) {
  f_.set_list_file("A.ZIP\r\n");
  f_.set_description("A.ZIP", "a");
  f_.hold_extractor("A.ZIP");
  RunResult first;
  std::thread first_run([&] { first = f_.run(f_.archive_dir() + "\r"); });
  for (int i = 0; i < 3000 && !f_.extractor_held(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(f_.extractor_held());
  start();
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  screen_.type(f_.archive_dir() + "\r");
  const bool prompted = screen_.wait_for_text("Hit any key to return to system");
  f_.release_extractor();
  first_run.join();
  ASSERT_TRUE(prompted) << screen_.screen_text();
  ASSERT_TRUE(screen_.wait_for_raw());
  char report[96];
  std::snprintf(report, sizeof report, "Permission denied in line 0 of module ROTULX10 at address %04X:%04X",
                listing::steps::kOpenListingFile.segment, listing::steps::kOpenListingFile.offset);
  expect_rows({kPromptRow + " " + f_.archive_dir(),
               "rotulix: listabbs.txt: another run in this directory holds it", "", report, "",
               "Hit any key to return to system"});
  ASSERT_EQ(screen_.type_until_exit("x"), base::kExitFailure);
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(ListingFixture::read_file(f_.archive_dir() + "/listabbs.txt"), "A.ZIP a \r\n");
}

TEST_F(ListingPty, TerminalThatNeverAnswersIsAskedForTheCursorOnce) {
  // 200 archives, an outside command for each: after the first query goes
  // unanswered, the cursor comes from the screen model for the whole run.
  constexpr int kArchives = 200;
  std::string list, listing;
  for (int i = 0; i < kArchives; ++i) {
    const std::string name = "A" + std::to_string(1000 + i) + ".ZIP";
    list += name + "\r\n";
    listing += name + " juego \r\n";
    f_.set_description(name, "juego\r\n");
  }
  f_.set_list_file(list);
  support::PtyScreen::Options o = options();
  o.answer_dsr = false;
  screen_.spawn({rotulix_binary()}, env(), o);
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  ASSERT_TRUE(screen_.wait_for_raw());
  screen_.type(f_.archive_dir() + "\r");
  ASSERT_EQ(screen_.wait_exit(std::chrono::seconds(60)), 0);
  expect_closing_screen();
  std::size_t queries = 0;
  for (std::size_t at = 0; (at = screen_.raw_output().find("\x1b[6n", at)) != std::string::npos; ++at) ++queries;
  EXPECT_EQ(queries, 1u);
  EXPECT_EQ(f_.extractor_calls().size(), static_cast<std::size_t>(kArchives));
  EXPECT_EQ(ListingFixture::read_file(f_.archive_dir() + "/listabbs.txt"), listing);
}

TEST_F(ListingPty, RedirectedRunInABackgroundJobFinishesWithoutTouchingTheTerminal) {
  // rotulix < in > out & from an interactive shell with job control: the
  // run is not in the terminal's foreground group, so it has no display.
  f_.set_list_file("A.ZIP\r\n");
  f_.set_description("A.ZIP", "Juego de naves\r\n");
  const std::string in = f_.root() + "/in";
  const std::string out = f_.root() + "/out";
  ListingFixture::write_file(in, f_.archive_dir() + "\r");
  std::vector<std::string> e = env();
  e.push_back("PS1=$ ");
  screen_.spawn({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, e, options());
  ASSERT_TRUE(screen_.wait_for_text("$"));
  screen_.type("'" + rotulix_binary() + "' < '" + in + "' > '" + out + "' & wait $!; echo \"status=$?\"\r");
  // The shell's next prompt follows the status line.
  ASSERT_TRUE(screen_.wait_for([](const support::PtyScreen& s) {
    const std::string text = s.screen_text();
    const std::size_t status = text.find("\nstatus=");
    return status != std::string::npos && text.find("\n$", status + 1) != std::string::npos;
  }, std::chrono::seconds(20))) << screen_.screen_text();
  EXPECT_NE(screen_.screen_text().find("status=0"), std::string::npos) << screen_.screen_text();
  EXPECT_EQ(screen_.screen_text().find("Stopped"), std::string::npos) << screen_.screen_text();
  EXPECT_EQ(ListingFixture::read_file(f_.archive_dir() + "/listabbs.txt"), "A.ZIP Juego de naves \r\n");
  EXPECT_NE(ListingFixture::read_file(out).find("Gracias por usar Rotulix\r\n"), std::string::npos);
  // Nothing of the run reached the terminal: no scroll region, no autowrap
  // off, no cursor query.
  for (const std::string_view taken : {"\x1b[?7l", "\x1b[6n", "\x1b[1;24r"}) {
    EXPECT_EQ(screen_.raw_output().find(taken), std::string::npos) << shown(std::string(taken));
  }
  screen_.type("exit\r");
  EXPECT_TRUE(screen_.wait_exit().has_value());
}

TEST_F(ListingPty, WindowTitleShowsProgressAndIsGivenBack) {
  const std::string hostile = "B\x1b]2;pwned\x07\x9b.ZIP";
  f_.set_list_file("A.ZIP\r\n" + hostile + "\r\n");
  f_.set_description("A.ZIP", "uno\r\n");
  start();
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  screen_.type(f_.archive_dir() + "\r");
  ASSERT_EQ(screen_.wait_exit(), 0);
  expect_closing_screen();
  // One title per archive; the name's own bytes set none.
  EXPECT_EQ(screen_.emulator().titles_set(), 2);
  EXPECT_EQ(screen_.emulator().title(),
            "Rotulix - hechos: 1 - B\xe2\x86\x90]2;pwned\xe2\x80\xa2\xc2\xa2.ZIP");
  // The terminal's own title pushed before the first and popped at the end.
  const std::string& raw = screen_.raw_output();
  const std::size_t push = raw.find("\x1b[22;0t");
  const std::size_t pop = raw.rfind("\x1b[23;0t");
  ASSERT_NE(push, std::string::npos);
  ASSERT_NE(pop, std::string::npos);
  EXPECT_LT(push, raw.find("\x1b]2;"));
  EXPECT_GT(pop, raw.rfind("\x1b]2;"));
  EXPECT_EQ(raw.find("\x1b[22;0t", push + 1), std::string::npos);
  // A redirected run has no display: nothing of the title on its output.
  const RunResult r = f_.run(f_.archive_dir() + "\r");
  EXPECT_EQ(r.out.find("\x1b"), std::string::npos) << shown(r.out);
  EXPECT_EQ(r.out.find("hechos"), std::string::npos);
}

TEST_F(ListingPty, EndSignalAtTheKeyPromptGivesTheTerminalBack) {
  f_.set_list_file("B.ZIP\r\n");
  interpreter_that_runs(1);  // the list command
  start();
  ASSERT_TRUE(screen_.wait_for_text("Ruta ficheros"));
  screen_.type(f_.archive_dir() + "\r");
  ASSERT_TRUE(screen_.wait_for_text("Hit any key to return to system"));
  ASSERT_TRUE(screen_.wait_for_raw());
  screen_.send_signal(SIGTERM);
  ASSERT_EQ(screen_.wait_exit(), 128 + SIGTERM);
  const termios modes = screen_.modes();
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ISIG);
}

}  // namespace
}  // namespace listing_test
