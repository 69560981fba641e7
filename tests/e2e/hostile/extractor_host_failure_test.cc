// Our extractor ends with status 3 when the host keeps it from writing
// "file_id.diz" (no space, quota, a read-only medium, an I/O error). Started
// directly from Rotulix's tool directory, that is a "Disk full" at the
// extractor's step: the untrapped-error report, status 1, the lines before
// kept, none for that archive, nothing after it run. From any other
// program, status 3 is a status like the others.
#include <gtest/gtest.h>

#include <string>

#include "base/run_end.h"
#include "listing/steps.h"
#include "support/private_tree.h"
#include "support/run_report.h"
#include "support/test_files.h"
#include "support/tool_run.h"

namespace {

// The stand-in for B.ZIP fails as our extractor does on a full disk: it
// leaves no description and ends with status 3.
void fail_on_b(const support::PrivateTree& tree) {
  tree.set_list("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
  tree.set_description("text\r\n");
  tree.set_extractor_script("if [ \"$1\" = B.ZIP ]; then rm -f file_id.diz; exit 3; fi\n");
}

TEST(ExtractorHostFailure, OurExtractorsStatusIsADiskFullAtItsStep) {
  support::PrivateTree tree;
  fail_on_b(tree);
  const support::RunResult r = tree.run();
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_status, base::kExitFailure);
  EXPECT_EQ(r.out, support::answered_prompt(tree.arcs()) +
                       support::untrapped_report("Disk full", listing::steps::kRunExtractor));
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "A.ZIP text \r\n");
  EXPECT_EQ(tree.calls().size(), 2u) << "C's extractor never ran";
  EXPECT_FALSE(support::exists(tree.arcs() + "/file_id.diz"));
}

TEST(ExtractorHostFailure, StatusThreeOfAnyOtherProgramMeansNothing) {
  const std::string kListed = "A.ZIP text \r\nB.ZIP Sin descripci\xa2n\r\nC.ZIP text \r\n";
  {
    SCOPED_TRACE("the list command");
    support::PrivateTree tree;
    tree.set_list("A.ZIP\r\nC.ZIP\r\n");
    tree.set_description("text\r\n");
    support::write_file(tree.root() + "/bin/listazip.bat",
                        "#!/bin/sh\ncp '" + tree.ctl("list") + "' listazip.dat\nexit 3\n", 0755);
    const support::RunResult r = tree.run();
    EXPECT_EQ(r.exit_status, base::kExitSuccess) << r.out;
    EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "A.ZIP text \r\nC.ZIP text \r\n");
  }
  {
    SCOPED_TRACE("our extractor under a COMSPEC interpreter, whose status it is");
    support::PrivateTree tree;
    fail_on_b(tree);
    support::write_file(tree.root() + "/command.com", "#!/bin/sh\nexec /bin/sh -c \"$2\"\n", 0755);
    support::RunOptions o = tree.run_options();
    o.env = {"COMSPEC=" + tree.root() + "/command.com", "PATH=" + tree.root() + "/bin/libexec/rotulix:" +
             tree.root() + "/bin:/usr/bin:/bin", "LANG=C"};
    const support::RunResult r = support::run_program({tree.rotulix()}, o);
    EXPECT_EQ(r.exit_status, base::kExitSuccess) << r.out;
    EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), kListed);
    EXPECT_EQ(tree.calls().size(), 3u) << "our stand-in ran for each";
  }
}

}  // namespace
