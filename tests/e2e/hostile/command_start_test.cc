// What a whole run keeps of the signals it was started with, and what the
// commands it starts are given: a signal ignored at the start stays ignored
// for Rotulix (nohup's SIGHUP; SIGINT and SIGQUIT of a script's background
// job) and for its commands; SIGCHLD ignored at the start does not stop a
// run from waiting for its commands; and no command may leave a core file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <utility>

#include "support/private_tree.h"
#include "support/test_files.h"
#include "support/tool_run.h"

namespace {

constexpr unsigned long long bit(int signal) { return 1ull << (signal - 1); }

struct Start {
  const char* what;
  const char* ignored;  // for `trap '' ...` before the exec of Rotulix
  unsigned long long want_ignored;
};

TEST(CommandStart, SignalsIgnoredAtTheStartStayIgnoredAndSigchldWorks) {
  const Start kStarts[] = {
      {"nohup", "HUP", bit(SIGHUP)},
      {"a script's background job", "INT QUIT", bit(SIGINT) | bit(SIGQUIT)},
      {"all three and SIGCHLD", "HUP INT QUIT CHLD", bit(SIGHUP) | bit(SIGINT) | bit(SIGQUIT)},
  };
  for (const Start& start : kStarts) {
    SCOPED_TRACE(start.what);
    support::PrivateTree tree;
    tree.set_list("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
    tree.set_description("text\r\n");
    // The stand-in extractor writes down its own ignored signals and sends
    // Rotulix (its parent: the line is started directly) each signal that
    // was ignored at the start, while Rotulix waits for it.
    const std::string ignored = start.ignored;
    std::string script = "grep '^SigIgn' /proc/self/status >> '" + tree.ctl("ign") + "'\n";
    for (const char* name : {"HUP", "INT", "QUIT"}) {
      if (ignored.find(name) != std::string::npos) script += std::string("kill -") + name + " $PPID\n";
    }
    tree.set_extractor_script(script);
    // Sent from outside between the commands as well, once the run is in
    // its name loop (before, the shell that starts it may not ignore them yet).
    support::RunOptions o = tree.run_options(std::chrono::seconds(30));
    o.while_running = [&](pid_t pid) {
      if (!support::exists(tree.ctl("ign"))) return;
      for (const auto& [name, signal] : {std::pair{"HUP", SIGHUP}, {"INT", SIGINT}, {"QUIT", SIGQUIT}}) {
        if (ignored.find(name) != std::string::npos) ::kill(pid, signal);
      }
    };
    const support::RunResult r = support::run_program(
        {"/bin/sh", "-c", "trap '' " + ignored + "; exec \"$0\"", tree.rotulix()}, o);
    ASSERT_FALSE(r.timed_out) << "the run waited for its commands";
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "A.ZIP text \r\nB.ZIP text \r\nC.ZIP text \r\n");
    // Each command: what was ignored at the start, SIGCHLD and the signals
    // Rotulix ignores for itself (SIGPIPE, SIGXFSZ) not.
    const std::string records = support::read_file(tree.ctl("ign"));
    std::size_t at = 0;
    int commands = 0;
    for (unsigned long long mask = 0; std::sscanf(records.c_str() + at, "SigIgn: %llx", &mask) == 1; ++commands) {
      EXPECT_EQ(mask & 0x7fffffffull, start.want_ignored) << std::hex << mask;
      at = records.find('\n', at);
      if (at == std::string::npos) break;
      ++at;
    }
    EXPECT_EQ(commands, 3);
  }
}

TEST(CommandStart, NoCommandMayDumpCore) {
  // Rotulix started with core files allowed, as far as the hard limit goes.
  support::PrivateTree tree;
  tree.set_list("A.ZIP\r\n");
  tree.set_extractor_script("ulimit -c > '" + tree.ctl("core") + "'; ulimit -H -c >> '" + tree.ctl("core") +
                            "'\n");
  const support::RunResult r =
      support::run_program({"/bin/sh", "-c", "ulimit -c unlimited 2>/dev/null || ulimit -c \"$(ulimit -H -c)\"; "
                                             "exec \"$0\"",
                            tree.rotulix()},
                           tree.run_options());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(support::read_file(tree.ctl("core")), "0\n0\n") << "soft and hard limit set before the extractor ran";
}

}  // namespace
