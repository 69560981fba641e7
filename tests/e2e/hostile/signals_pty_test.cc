// Ends from outside: SIGTERM, SIGHUP and SIGINT sent by another process to
// Rotulix running on a terminal, while it goes through the names of a long
// list file and while an extractor runs. Each must end the run by that
// signal with every listing line completed before it in the file, no
// "file_id.diz" of Rotulix's own left behind, the extractor ended too, and
// the terminal given back in the modes it had. An interrupt or a quit that
// reaches a running extractor and Rotulix (typed, or sent to Rotulix)
// ends the run after the extractor, with status 130; a quit from outside
// leaves no core file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <string>

#include "base/run_end.h"
#include "host/posix/posix_host.h"
#include "support/private_tree.h"
#include "support/process_alive.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using support::process_alive;

using namespace std::chrono_literals;

bool same_modes(const termios& a, const termios& b) {
  constexpr tcflag_t kLocal = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
  constexpr tcflag_t kInput = ICRNL | IXON | INLCR | IGNCR;
  return (a.c_lflag & kLocal) == (b.c_lflag & kLocal) && (a.c_iflag & kInput) == (b.c_iflag & kInput) &&
         (a.c_oflag & OPOST) == (b.c_oflag & OPOST) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

const char* signal_name(int s) {
  return s == SIGTERM ? "SIGTERM" : s == SIGHUP ? "SIGHUP" : s == SIGINT ? "SIGINT" : "?";
}

class EndSignal : public testing::Test {
 protected:
  // Starts Rotulix on the terminal and answers the prompt.
  void start(support::PrivateTree& tree, support::PtyScreen& screen) {
    support::PtyScreen::Options o;
    o.cwd = tree.root();
    screen.spawn({tree.rotulix()}, tree.env(), o);
    ASSERT_TRUE(screen.wait_for_text("Ruta ficheros comprimidos")) << screen.screen_text();
    ASSERT_TRUE(screen.wait_for_raw());
    screen.type(tree.arcs() + "\r");
  }

  // A run in its name loop: after the first archive (Z) come millions of
  // names that are passed over, which keep the loop busy for a good while;
  // B is never reached. Returns once Z is done (its description deleted).
  void start_busy_name_loop(support::PrivateTree& tree, support::PtyScreen& screen) {
    std::string list = "Z.ZIP\r\n";
    list.reserve(64 << 20);
    for (int i = 0; i < 20'000'000; ++i) list += "R\r\n";
    list += "B.ZIP\r\n";
    tree.set_list(list);
    tree.set_description("zeta\r\n");
    start(tree, screen);
    ASSERT_TRUE(wait_until(screen, [&] {
      return tree.calls().size() == 1 && !support::exists(tree.arcs() + "/file_id.diz");
    }));
  }

  // Polls the tree (and keeps the terminal read) until cond holds.
  bool wait_until(support::PtyScreen& screen, const std::function<bool()>& cond) {
    return screen.wait_for([&](const support::PtyScreen&) { return cond(); }, 30s);
  }

  void expect_ended_in_order(support::PtyScreen& screen, const support::PrivateTree& tree, int signal,
                             const std::string& listing) {
    EXPECT_EQ(screen.wait_exit(20s), 128 + signal) << "ended by the signal itself";
    EXPECT_TRUE(same_modes(screen.modes(), screen.initial_modes())) << "terminal modes given back";
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), listing);
    EXPECT_FALSE(support::exists(tree.arcs() + "/file_id.diz"));
  }
};

TEST_F(EndSignal, DuringTheNameLoopKeepsTheLinesWritten) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_name(signal));
    support::PrivateTree tree;
    support::PtyScreen screen(80, 25);
    ASSERT_NO_FATAL_FAILURE(start_busy_name_loop(tree, screen));
    screen.send_signal(signal);
    expect_ended_in_order(screen, tree, signal, "Z.ZIP zeta \r\n");
    EXPECT_EQ(tree.calls().size(), 1u) << "the signal came during the name loop";
    EXPECT_TRUE(support::exists(tree.arcs() + "/listazip.dat")) << "Finish does not run";
  }
}

TEST_F(EndSignal, DuringAnExtractorEndsItAndRemovesItsDescription) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_name(signal));
    support::PrivateTree tree;
    tree.set_list("Z.ZIP\r\nA.ZIP\r\nB.ZIP\r\n");
    tree.set_description("some text\r\n");
    // A's extractor has written its description, says so, and sleeps
    // until it is ended. Told to end by SIGTERM, it ignores the hangup that
    // the terminal gives its processes once Rotulix has gone: so only being
    // told by Rotulix ends it.
    tree.set_extractor_script(std::string(signal == SIGTERM ? "trap '' HUP\n" : "") +
                              "if [ \"$1\" = A.ZIP ]; then echo $$ > '" + tree.ctl("pid") +
                              "'; exec sleep 600; fi\n");
    support::PtyScreen screen(80, 25);
    start(tree, screen);
    ASSERT_TRUE(wait_until(screen, [&] { return support::read_file(tree.ctl("pid")).size() > 1; }));
    const pid_t extractor = std::stoi(support::read_file(tree.ctl("pid")));
    ASSERT_TRUE(support::exists(tree.arcs() + "/file_id.diz"));
    screen.send_signal(signal);
    expect_ended_in_order(screen, tree, signal, "Z.ZIP some text \r\n");
    EXPECT_EQ(tree.calls().size(), 2u);
    EXPECT_TRUE(screen.wait_for([&](const support::PtyScreen&) { return !process_alive(extractor); }, 5s))
        << "the extractor, a child of the shell, was ended too";
    if (process_alive(extractor)) ::kill(extractor, SIGKILL);
  }
}

// Sets the soft limit on core files for its life: the processes a test
// starts inherit it.
class CoreLimit {
 public:
  explicit CoreLimit(bool allow) {
    ::getrlimit(RLIMIT_CORE, &saved_);
    rlimit wanted = saved_;
    wanted.rlim_cur = allow ? saved_.rlim_max : 0;
    ::setrlimit(RLIMIT_CORE, &wanted);
  }
  ~CoreLimit() { ::setrlimit(RLIMIT_CORE, &saved_); }
  CoreLimit(const CoreLimit&) = delete;
  CoreLimit& operator=(const CoreLimit&) = delete;
  bool allowed() const { return saved_.rlim_max != 0; }

 private:
  rlimit saved_{};
};

// Ctrl-C or Ctrl-\ typed while an extractor runs reach it and Rotulix: the
// extractor ends, and the run ends after it, with no line for that archive
// and every line before it kept.
TEST_F(EndSignal, InterruptTypedDuringAnExtractorEndsTheRunAfterIt) {
  const CoreLimit no_cores(false);  // the stand-in's own end by SIGQUIT leaves none
  for (const char* key : {"\x03", "\x1c"}) {
    SCOPED_TRACE(key[0] == 3 ? "Ctrl-C" : "Ctrl-\\");
    support::PrivateTree tree;
    tree.set_list("Z.ZIP\r\nA.ZIP\r\nB.ZIP\r\n");
    tree.set_description("some text\r\n");
    tree.set_extractor_script("if [ \"$1\" = A.ZIP ]; then echo $$ > '" + tree.ctl("pid") + "'; exec sleep 600; fi\n");
    support::PtyScreen screen(80, 25);
    start(tree, screen);
    ASSERT_TRUE(wait_until(screen, [&] { return support::read_file(tree.ctl("pid")).size() > 1; }));
    const pid_t extractor = std::stoi(support::read_file(tree.ctl("pid")));
    screen.type(key);
    EXPECT_EQ(screen.wait_exit(20s), host::kExitInterrupted);
    EXPECT_TRUE(same_modes(screen.modes(), screen.initial_modes())) << "terminal modes given back";
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "Z.ZIP some text \r\n");
    EXPECT_FALSE(support::exists(tree.arcs() + "/file_id.diz"));
    EXPECT_EQ(tree.calls().size(), 2u) << "B's extractor never ran";
    EXPECT_FALSE(process_alive(extractor));
  }
}

// An interrupt sent to Rotulix alone while an extractor runs is not lost:
// the extractor is left to end, and the run ends after it.
TEST_F(EndSignal, InterruptSentToRotulixDuringAnExtractorEndsTheRunAfterIt) {
  support::PrivateTree tree;
  tree.set_list("Z.ZIP\r\nA.ZIP\r\nB.ZIP\r\n");
  tree.set_description("some text\r\n");
  tree.set_extractor_script("if [ \"$1\" = A.ZIP ]; then echo $$ > '" + tree.ctl("pid") +
                            "'; i=0; while [ ! -e '" + tree.ctl("go") +
                            "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done; echo ended > '" +
                            tree.ctl("ended") + "'; fi\n");
  support::PtyScreen screen(80, 25);
  start(tree, screen);
  ASSERT_TRUE(wait_until(screen, [&] { return support::read_file(tree.ctl("pid")).size() > 1; }));
  screen.send_signal(SIGINT);
  support::write_file(tree.ctl("go"), "");
  EXPECT_EQ(screen.wait_exit(20s), host::kExitInterrupted);
  EXPECT_EQ(support::read_file(tree.ctl("ended")), "ended\n") << "the extractor ran to its end";
  EXPECT_TRUE(same_modes(screen.modes(), screen.initial_modes()));
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "Z.ZIP some text \r\n");
  EXPECT_FALSE(support::exists(tree.arcs() + "/file_id.diz"));
  EXPECT_EQ(tree.calls().size(), 2u);
}

// A quit sent from outside ends Rotulix by that signal, without a core
// file in the archive directory, even where core files are allowed.
TEST_F(EndSignal, QuitFromOutsideLeavesNoCoreFile) {
  const CoreLimit cores(true);
  if (!cores.allowed()) GTEST_SKIP() << "core files are not allowed here at all";
  support::PrivateTree tree;
  support::PtyScreen screen(80, 25);
  ASSERT_NO_FATAL_FAILURE(start_busy_name_loop(tree, screen));
  screen.send_signal(SIGQUIT);
  EXPECT_EQ(screen.wait_exit(20s), 128 + SIGQUIT);
  for (const std::string& name : support::list_dir(tree.arcs())) {
    EXPECT_FALSE(name.starts_with("core")) << name;
  }
}

}  // namespace
