// Two runs of the built program in one archive directory at once, and
// another program writing to the listing during a run. A run holds a write
// lock on the listing from its opening to its closing: a second run is
// refused at that opening with 70 before it runs any extractor, and the
// first goes on, exact; the second says on standard error that another run
// holds the listing. Every line lands at the end of the listing,
// whoever else writes there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "listing/steps.h"
#include "support/private_tree.h"
#include "support/run_report.h"
#include "support/tool_run.h"

namespace {

namespace steps = listing::steps;
using namespace std::chrono_literals;

constexpr int kArchives = 300;

std::string name_of(int i) { return "A" + std::to_string(1000 + i) + ".ZIP"; }

std::string lines_of_one_run() {
  std::string lines;
  for (int i = 0; i < kArchives; ++i) lines += name_of(i) + " Juego \r\n";
  return lines;
}

// A tree whose archive directory holds kArchives archives, listed by the
// shipped list command. The extractor stand-in writes its description under
// a temporary name and moves it into place; the first extractor of the
// first run to get there waits, holding the run in its name loop, until
// ctl/release exists.
void prepare(const support::PrivateTree& tree, bool hold) {
  std::filesystem::copy_file(std::string(ROTULIX_BINARY_DIR) + "/listazip.bat", tree.root() + "/bin/listazip.bat",
                             std::filesystem::copy_options::overwrite_existing);
  for (int i = 0; i < kArchives; ++i) support::write_file(tree.arcs() + "/" + name_of(i), "");
  std::string script = "printf 'Juego\\r\\n' > .x.$$ && mv -f .x.$$ file_id.diz\n";
  if (hold) {
    script += "if [ \"$1\" = " + name_of(0) + " ] && mkdir '" + tree.ctl("holding") + "' 2>/dev/null; then\n"
              "  : > '" + tree.ctl("held") + "'\n"
              "  while [ ! -e '" + tree.ctl("release") + "' ]; do sleep 0.01; done\n"
              "fi\n";
  }
  tree.set_extractor_script(script);
}

bool wait_for_file(const std::string& path, std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!support::exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(ConcurrentRuns, ASecondRunInTheSameDirectoryIsRefusedAtTheListing) {
  support::PrivateTree tree;
  prepare(tree, /*hold=*/true);
  support::RunResult first;
  std::thread first_run([&] { first = tree.run(); });
  ASSERT_TRUE(wait_for_file(tree.ctl("held"), 30s));
  // Meanwhile another program appends a line of its own.
  {
    std::ofstream other(tree.arcs() + "/listabbs.txt", std::ios::binary | std::ios::app);
    other << "OTHER LINE\r\n";
  }
  const support::RunResult second = tree.run();
  support::write_file(tree.ctl("release"), "");
  first_run.join();

  ASSERT_FALSE(second.timed_out);
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.out, support::answered_prompt(tree.arcs()) +
                            support::untrapped_report("Permission denied", steps::kOpenListingFile));
  // Before that report, one line on standard error says why.
  EXPECT_EQ(second.err, "rotulix: listabbs.txt: another run in this directory holds it\n");
  EXPECT_EQ(second.exit_status, 1);
  ASSERT_FALSE(first.timed_out);
  EXPECT_TRUE(first.exited);
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_NE(first.out.find("Gracias por usar Rotulix"), std::string::npos) << first.out;
  EXPECT_EQ(tree.calls().size(), static_cast<std::size_t>(kArchives)) << "the second run ran no extractor";
  EXPECT_TRUE(support::read_file(tree.arcs() + "/listabbs.txt") == "OTHER LINE\r\n" + lines_of_one_run());
}

TEST(ConcurrentRuns, TwoRunsStartedTogetherNeverMixTheirLines) {
  support::PrivateTree tree;
  prepare(tree, /*hold=*/false);
  support::RunResult a, b;
  std::thread run_a([&] { a = tree.run(); });
  std::thread run_b([&] { b = tree.run(); });
  run_a.join();
  run_b.join();
  ASSERT_FALSE(a.timed_out);
  ASSERT_FALSE(b.timed_out);
  // Either one was refused at its opening (the runs met), or the second
  // began after the first had ended; never a mixture.
  const std::string refused = support::answered_prompt(tree.arcs()) +
                              support::untrapped_report("Permission denied", steps::kOpenListingFile);
  const int completed = (a.out != refused) + (b.out != refused);
  ASSERT_GE(completed, 1);
  std::string want;
  for (int i = 0; i < completed; ++i) want += lines_of_one_run();
  EXPECT_TRUE(support::read_file(tree.arcs() + "/listabbs.txt") == want) << completed << " runs completed";
  EXPECT_EQ(tree.calls().size(), static_cast<std::size_t>(completed * kArchives));
}

}  // namespace
