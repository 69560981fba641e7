// Faults met for real by the built program, where the machine can make
// them: a file system that fills up while the listing is written, a read
// that the system answers with EIO, a listing file that is read-only, a
// description file locked by another process, no list command on the
// PATH, a terminal that never answers the cursor query. Each run must end
// the way its failure is reported, keep every line the disk took, and
// never hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "listing/steps.h"
#include "support/private_tree.h"
#include "support/pty_screen.h"
#include "support/run_report.h"
#include "support/small_tmpfs.h"
#include "support/tool_run.h"

namespace {

namespace steps = listing::steps;
using support::answered_prompt;
using support::untrapped_report;

std::string numbered_list(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += "A" + std::to_string(1000 + i) + ".ZIP\r\n";
  return list;
}

TEST(FaultsReal, DiskFillingUpWhileTheListingIsWrittenKeepsEveryWholeLine) {
  support::PrivateTree tree;
  constexpr std::size_t kCapacity = 16 * 1024;
  support::SmallTmpfs small(tree.root() + "/small", kCapacity);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << small.error();
  // Only the listing lives on the small file system: the list file and the
  // descriptions stay on the large one, so that the listing alone fills it.
  support::write_file(tree.root() + "/small/listing.txt", "");
  ASSERT_EQ(::symlink((tree.root() + "/small/listing.txt").c_str(), (tree.arcs() + "/listabbs.txt").c_str()), 0);
  const int kArchives = 40;
  tree.set_list(numbered_list(kArchives));
  const std::string description(700, 'd');
  tree.set_description(description + "\r\n");

  const support::RunResult r = tree.run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, base::kExitFailure);
  // One report: the file number was freed by the failed write, so closing
  // the files at the end has nothing more to write and fails no more.
  EXPECT_EQ(r.out, answered_prompt(tree.arcs()) + untrapped_report("Disk full", steps::kWriteListingLine));

  std::string whole;
  for (int i = 0; i < kArchives; ++i) whole += "A" + std::to_string(1000 + i) + ".ZIP " + description + " \r\n";
  const std::size_t line = whole.size() / kArchives;
  const std::string kept = support::read_file(tree.root() + "/small/listing.txt");
  EXPECT_EQ(kept.size() % line, 0u) << "whole lines only, no part of the one the disk could not take";
  EXPECT_GT(kept.size() + line, kCapacity) << "every whole line the disk had room for";
  EXPECT_TRUE(whole.compare(0, kept.size(), kept) == 0) << "the lines kept are the lines written, in order";
  EXPECT_LT(tree.calls().size(), static_cast<std::size_t>(kArchives)) << "the run ended at the failure";
  EXPECT_TRUE(support::exists(tree.arcs() + "/listazip.dat")) << "Finish did not run";
}

// /proc/PID/mem of this test process, bound over a file: reading its first
// byte (an address never mapped) fails with EIO. Binding needs root; a
// link to it no longer serves, as the description is never read through one.
bool can_bind_memory_file(const std::string& onto) {
  support::write_file(onto, "");
  const std::string mem = "/proc/" + std::to_string(::getpid()) + "/mem";
  if (::mount(mem.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  ::umount2(onto.c_str(), MNT_DETACH);
  return true;
}

TEST(FaultsReal, ReadAnsweredWithEioEndsTheRunWithDeviceIoErrorKeepingEarlierLines) {
  support::PrivateTree tree;
  if (!can_bind_memory_file(tree.ctl("probe"))) GTEST_SKIP() << "cannot bind-mount a file here (needs root)";
  tree.set_list("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
  tree.set_description("first\r\n");
  // For B, the description is this process's memory file, bound over it.
  const std::string description = tree.arcs() + "/file_id.diz";
  tree.set_extractor_script("if [ \"$1\" = B.ZIP ]; then mount --bind /proc/" + std::to_string(::getpid()) +
                            "/mem file_id.diz || exit 1; fi\n");

  const support::RunResult r = tree.run();
  ::umount2(description.c_str(), MNT_DETACH);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, base::kExitFailure);
  EXPECT_EQ(r.out, answered_prompt(tree.arcs()) + untrapped_report("Device I/O error", steps::kDescriptionAtEnd));
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "A.ZIP first \r\n");
  EXPECT_EQ(tree.calls().size(), 2u);
}

TEST(FaultsReal, RefusedFilesEndTheRunWithTheirReports) {
  struct Case {
    const char* what;
    void (*prepare)(const support::PrivateTree&);
    std::string message;
    base::Location where;
    std::string listing;  // the listing file afterwards
    std::size_t extractor_runs;
  };
  const Case kCases[] = {
      {"read-only listing file",
       [](const support::PrivateTree& t) {
         support::write_file(t.arcs() + "/listabbs.txt", "old line\r\n");
         ::chmod((t.arcs() + "/listabbs.txt").c_str(), 0444);
       },
       "Path/File access error", steps::kOpenListingFile, "old line\r\n", 0},
      {"description file locked by another process (70 at the opening, then 52)",
       [](const support::PrivateTree&) {}, "Bad file name or number", steps::kDescriptionAtEnd, "", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    support::PrivateTree tree;
    tree.set_list("A.ZIP\r\nB.ZIP\r\n");
    c.prepare(tree);
    // The lock is this test process's: a write lock over the whole file.
    int locked = -1;
    if (c.extractor_runs == 1) {
      support::write_file(tree.arcs() + "/file_id.diz", "locked description\r\n");
      locked = ::open((tree.arcs() + "/file_id.diz").c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      ASSERT_EQ(::fcntl(locked, F_SETLK, &lock), 0);
    }
    const support::RunResult r = tree.run();
    if (locked >= 0) ::close(locked);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, base::kExitFailure);
    EXPECT_EQ(r.out, answered_prompt(tree.arcs()) + untrapped_report(c.message, c.where));
    EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), c.listing);
    EXPECT_EQ(tree.calls().size(), c.extractor_runs);
    if (locked >= 0) {
      EXPECT_EQ(support::read_file(tree.arcs() + "/file_id.diz"), "locked description\r\n")
          << "a description the reader could not open is left alone";
    }
  }
}

TEST(FaultsReal, MissingListCommandMeansNoArchives) {
  support::PrivateTree tree(/*with_list_command=*/false);
  const support::RunResult r = tree.run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.substr(0, answered_prompt(tree.arcs()).size()), answered_prompt(tree.arcs()));
  EXPECT_NE(r.out.find("\r\nNo he encontrado ficheros .zip, .arj o .rar\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Gracias por usar Rotulix\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("listazip.bat"), std::string::npos) << "the shell names what it could not find";
  EXPECT_EQ(support::list_dir(tree.arcs()), std::vector<std::string>{}) << "the listing is not opened";
}

TEST(FaultsReal, StandardOutputIntoAClosedPipeLosesNoLine) {
  support::PrivateTree tree;
  constexpr int kArchives = 30;
  tree.set_list(numbered_list(kArchives));
  tree.set_description("text\r\n");
  const std::string input = tree.ctl("input");
  support::write_file(input, tree.arcs() + "\r");
  // Standard output is a pipe whose reading end is closed before Rotulix
  // writes anything: every write to it fails.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  ::close(out[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addchdir_np(&actions, tree.root().c_str());
  std::vector<std::string> env = tree.env();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = tree.rotulix();
  char* argv[] = {exe.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "no end within 30 s";
    }
    ::usleep(10000);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::string want;
  for (int i = 0; i < kArchives; ++i) want += "A" + std::to_string(1000 + i) + ".ZIP text \r\n";
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), want);
  EXPECT_FALSE(support::exists(tree.arcs() + "/listazip.dat")) << "Finish ran";
}

TEST(FaultsReal, TerminalThatNeverAnswersTheCursorQueryIsAskedOnce) {
  support::PrivateTree tree;
  constexpr int kArchives = 12;
  tree.set_list(numbered_list(kArchives));
  tree.set_description("text\r\n");
  support::PtyScreen screen(80, 25);
  support::PtyScreen::Options o;
  o.cwd = tree.root();
  o.answer_dsr = false;
  screen.spawn({tree.rotulix()}, tree.env(), o);
  ASSERT_TRUE(screen.wait_for_text("Ruta ficheros comprimidos", std::chrono::seconds(5))) << screen.screen_text();
  ASSERT_TRUE(screen.wait_for_raw(std::chrono::seconds(5)));
  screen.type(tree.arcs() + "\r");
  // One query at the start, given up after its short timeout; none after
  // the outside commands.
  ASSERT_TRUE(screen.wait_for_text("Gracias por usar Rotulix", std::chrono::seconds(20))) << screen.screen_text();
  EXPECT_EQ(screen.wait_exit(std::chrono::seconds(5)), 0);
  std::size_t queries = 0;
  for (std::size_t at = 0; (at = screen.raw_output().find("\x1b[6n", at)) != std::string::npos; ++at) ++queries;
  EXPECT_EQ(queries, 1u);
  EXPECT_EQ(tree.calls().size(), static_cast<std::size_t>(kArchives));
  std::string want;
  for (int i = 0; i < kArchives; ++i) want += "A" + std::to_string(1000 + i) + ".ZIP text \r\n";
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), want);
}

}  // namespace
