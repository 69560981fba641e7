// Archive directories and names as long as Linux makes them, through a whole
// run of the built program: the full-name limit is the host's path limit,
// so a directory deeper than the 129 bytes of a DOS full name works, with
// names up to 255 bytes. A name whose extractor command is longer than the
// command-line limit still ends the run there, as that limit says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/shell_commands.h"
#include "listing/steps.h"
#include "support/private_tree.h"
#include "support/run_report.h"
#include "support/tool_run.h"

namespace {

TEST(LongPaths, ADeepDirectoryAndLongNamesGiveAnExactListing) {
  support::PrivateTree tree;
  // A directory of 120 bytes.
  std::string dir = tree.arcs() + "/";
  dir += std::string(120 - dir.size(), 'd');
  ASSERT_EQ(dir.size(), 120u);
  std::filesystem::create_directory(dir);
  std::vector<std::string> names = {"A.ZIP", std::string(96, 'b') + ".ZIP", std::string(101, 'c') + ".ZIP",
                                    std::string(251, 'e') + ".ZIP"};
  std::string list;
  for (const std::string& name : names) list += name + "\r\n";
  tree.set_list(list);
  tree.set_description("Juego\r\n");

  support::RunOptions o = tree.run_options();
  o.input = dir + "\r";
  const support::RunResult r = support::run_program({tree.rotulix()}, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  // Every name is listed, in order, up to the first whose command line the
  // command-line limit refuses.
  std::string listing;
  std::string end = "Gracias por usar Rotulix\r\n";
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    if (("pkunzip " + name + " file_id.diz").size() > host::kMaxCommandLineLength) {
      end = support::untrapped_report("Illegal function call", listing::steps::kRunExtractor);
      break;
    }
    listing += name + " Juego \r\n";
  }
  EXPECT_EQ(support::read_file(dir + "/listabbs.txt"), listing);
  EXPECT_TRUE(r.out.ends_with(end)) << r.out;
  EXPECT_TRUE(listing.starts_with("A.ZIP Juego \r\n" + names[1] + " Juego \r\n")) << "the short names at least";
  EXPECT_FALSE(support::exists(dir + "/file_id.diz"));
}

}  // namespace
