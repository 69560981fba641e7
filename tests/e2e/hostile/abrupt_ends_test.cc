// Runs of the built program cut short from outside: killed with SIGKILL at
// random points of a long run. Each listing line goes to the file whole, in
// one write, so no end leaves part of a line for the next run to glue its
// first line onto; the next run's listing is exact.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>
#include <string>

#include "listing/steps.h"
#include "support/private_tree.h"
#include "support/run_report.h"
#include "support/tool_run.h"

namespace {

constexpr int kArchives = 300;

std::string name_of(int i) { return "A" + std::to_string(1000 + i) + ".ZIP"; }

// A long description, so that lines cross any block boundary.
const std::string kDescription = std::string(150, 'd');

std::string line_of(int i) { return name_of(i) + " " + kDescription + " \r\n"; }

void prepare(const support::PrivateTree& tree) {
  std::string list;
  for (int i = 0; i < kArchives; ++i) list += name_of(i) + "\r\n";
  tree.set_list(list);
  tree.set_extractor_script("printf '%s\\r\\n' '" + kDescription + "' > .x.$$ && mv -f .x.$$ file_id.diz\n");
}

// The number of whole lines at the start of the listing that are the run's
// lines in order; -1 when anything else is there.
int whole_lines(const std::string& listing) {
  std::size_t at = 0;
  int i = 0;
  for (; at < listing.size(); ++i) {
    const std::string want = line_of(i % kArchives);
    if (listing.compare(at, want.size(), want) != 0) return -1;
    at += want.size();
  }
  return i;
}

TEST(AbruptEnds, KilledAtAnyPointLeavesOnlyWholeLinesAndTheNextRunIsExact) {
  std::mt19937 rng(12);
  for (int round = 0; round < 5; ++round) {
    const int kill_after = 1 + static_cast<int>(rng() % (kArchives - 1));
    SCOPED_TRACE("killed once " + std::to_string(kill_after) + " extractors had started");
    support::PrivateTree tree;
    prepare(tree);
    support::RunOptions o = tree.run_options();
    o.while_running = [&](pid_t pid) {
      if (tree.calls().size() >= static_cast<std::size_t>(kill_after)) ::kill(pid, SIGKILL);
    };
    const support::RunResult killed = support::run_program({tree.rotulix()}, o);
    ASSERT_FALSE(killed.timed_out);
    ASSERT_EQ(killed.signal, SIGKILL);
    const std::string after_kill = support::read_file(tree.arcs() + "/listabbs.txt");
    const int kept = whole_lines(after_kill);
    ASSERT_GE(kept, 0) << "a torn or foreign line after the kill";
    EXPECT_LE(static_cast<std::size_t>(kept), tree.calls().size()) << "a line for each extractor run at most";

    const support::RunResult next = tree.run();
    ASSERT_FALSE(next.timed_out);
    EXPECT_TRUE(next.exited);
    std::string want = after_kill;
    for (int i = 0; i < kArchives; ++i) want += line_of(i);
    EXPECT_TRUE(support::read_file(tree.arcs() + "/listabbs.txt") == want);
  }
}

TEST(AbruptEnds, TheFileSizeLimitIsADiskFullWithItsReport) {
  support::PrivateTree tree;
  prepare(tree);
  const support::RunOptions o = tree.run_options();
  // A limit of a few kilobytes, set by the shell that then becomes Rotulix.
  const support::RunResult r =
      support::run_program({"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\"", tree.rotulix()}, o);
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
  EXPECT_EQ(r.out, support::answered_prompt(tree.arcs()) +
                       support::untrapped_report("Disk full", listing::steps::kWriteListingLine));
  const int kept = whole_lines(support::read_file(tree.arcs() + "/listabbs.txt"));
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kArchives);
  EXPECT_EQ(tree.calls().size(), static_cast<std::size_t>(kept + 1)) << "the run ended at the line it could not write";
}

}  // namespace
