// A Ctrl-C or Ctrl-\ typed at any moment of the name loop ends the run:
// while an extractor runs (the terminal in the operator's modes), while
// Rotulix holds the terminal between two of them, while it reads a
// description. Each typed break must end the run with status 130, every
// listing line before it whole and in order, no line for the archive at
// hand, no "file_id.diz" left and the terminal given back.
#include <gtest/gtest.h>
#include <termios.h>

#include <random>
#include <string>

#include "base/run_end.h"
#include "host/posix/posix_host.h"
#include "support/private_tree.h"
#include "support/pty_screen.h"
#include "support/test_files.h"

namespace {

using namespace std::chrono_literals;

constexpr int kArchives = 3'000;
// Between two archives, names that are passed over: the loop holds the
// terminal for a stretch there, as it does with a fast extractor, and a
// break typed then must count as much as one typed while a command runs.
constexpr int kPassedOver = 400;

std::string archive_name(int i) {
  std::string digits = std::to_string(i);
  return "A" + std::string(5 - digits.size(), '0') + digits + ".ZIP";
}

// The list file, and the listing a whole run would write.
struct Area {
  std::string list, listing;
};

Area make_area() {
  Area a;
  std::string skipped;
  for (int k = 0; k < kPassedOver; ++k) skipped += "R\r\n";
  for (int i = 1; i <= kArchives; ++i) {
    a.list += archive_name(i) + "\r\n" + skipped;
    a.listing += archive_name(i) + " d \r\n";
  }
  return a;
}

bool same_modes(const termios& a, const termios& b) {
  constexpr tcflag_t kLocal = ECHO | ICANON | ISIG | IEXTEN;
  return (a.c_lflag & kLocal) == (b.c_lflag & kLocal) && (a.c_iflag & (ICRNL | IXON)) == (b.c_iflag & (ICRNL | IXON)) &&
         (a.c_oflag & OPOST) == (b.c_oflag & OPOST);
}

std::size_t line_count(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

TEST(TypedBreak, EveryBreakTypedDuringTheNameLoopEndsTheRun) {
  const Area area = make_area();
  // Moments after the first extractor has run, from at once to well into
  // the run (which lasts several seconds); a fixed seed, so that a failure
  // shows again.
  std::mt19937 random(19);
  constexpr int kTries = 24;
  int ended = 0;
  for (int t = 0; t < kTries; ++t) {
    const auto delay = std::chrono::milliseconds(random() % 700);
    const char* key = t % 2 == 0 ? "\x03" : "\x1c";
    SCOPED_TRACE(std::string(t % 2 == 0 ? "Ctrl-C" : "Ctrl-\\") + " after " + std::to_string(delay.count()) +
                 " ms");
    support::PrivateTree tree;
    tree.set_list(area.list);
    tree.set_description("d\r\n");
    support::PtyScreen screen(80, 25);
    support::PtyScreen::Options o;
    o.cwd = tree.root();
    screen.spawn({tree.rotulix()}, tree.env(), o);
    ASSERT_TRUE(screen.wait_for_text("Ruta ficheros comprimidos")) << screen.screen_text();
    ASSERT_TRUE(screen.wait_for_raw());
    screen.type(tree.arcs() + "\r");
    ASSERT_TRUE(screen.wait_for([&](const support::PtyScreen&) { return !tree.calls().empty(); }, 30s));
    screen.wait_for([](const support::PtyScreen&) { return false; }, delay);  // reads the terminal meanwhile
    screen.type(key);
    const std::optional<int> status = screen.wait_exit(20s);
    const std::string listing = support::read_file(tree.arcs() + "/listabbs.txt");
    const std::size_t lines = line_count(listing);
    const std::size_t calls = tree.calls().size();
    const bool in_order = area.listing.starts_with(listing) && (listing.empty() || listing.ends_with("\r\n"));
    EXPECT_LT(lines, static_cast<std::size_t>(kArchives)) << "the break came before the last archive";
    EXPECT_TRUE(in_order) << "whole lines, in order";
    EXPECT_TRUE(calls == lines || calls == lines + 1) << calls << " extractors, " << lines << " lines";
    EXPECT_FALSE(support::exists(tree.arcs() + "/file_id.diz"));
    EXPECT_TRUE(same_modes(screen.modes(), screen.initial_modes())) << "terminal modes given back";
    EXPECT_FALSE(screen.ended_by_signal()) << "a typed break is the run's own end, with its status";
    if (status == host::kExitInterrupted && !screen.ended_by_signal()) ++ended;
  }
  EXPECT_EQ(ended, kTries) << "every typed break ended the run";
}

// An operator whose terminal makes no signals of keys (stty -isig) gives
// its commands that mode: a Ctrl-C typed while one runs reaches nobody as a
// signal. Read by Rotulix once the command is over, it still ends the run
// before the next command.
TEST(TypedBreak, ABreakTypedAsAByteDuringACommandEndsTheRunAfterIt) {
  support::PrivateTree tree;
  tree.set_list("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
  tree.set_description("d\r\n");
  tree.set_extractor_script("if [ \"$1\" = B.ZIP ]; then echo > '" + tree.ctl("in_b") + "'; i=0; while [ ! -e '" +
                            tree.ctl("go") + "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done; fi\n");
  support::PtyScreen screen(80, 25);
  support::PtyScreen::Options o;
  o.cwd = tree.root();
  screen.spawn({"/bin/sh", "-c", "stty -isig && exec \"$0\"", tree.rotulix()}, tree.env(), o);
  ASSERT_TRUE(screen.wait_for_text("Ruta ficheros comprimidos")) << screen.screen_text();
  ASSERT_TRUE(screen.wait_for_raw());
  screen.type(tree.arcs() + "\r");
  ASSERT_TRUE(screen.wait_for([&](const support::PtyScreen&) { return support::exists(tree.ctl("in_b")); }, 30s));
  ASSERT_FALSE(screen.modes().c_lflag & ISIG) << "the command has the operator's modes";
  screen.type("\x03");
  support::write_file(tree.ctl("go"), "");
  EXPECT_EQ(screen.wait_exit(20s), host::kExitInterrupted);
  EXPECT_FALSE(screen.ended_by_signal());
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "A.ZIP d \r\nB.ZIP d \r\n")
      << "B's command had ended well; C's never ran";
  EXPECT_EQ(tree.calls().size(), 2u);
  EXPECT_FALSE(screen.modes().c_lflag & ISIG) << "the operator's modes given back";
}

}  // namespace
