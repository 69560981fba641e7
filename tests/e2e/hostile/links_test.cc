// Symbolic links in the archive directory, planted by another user who may
// write there, run through the built program: a link where "file_id.diz"
// should be is never read (the archive gets " Sin descripción"), in any
// letter case and when swapped in while the run goes on; the listing file
// and the list file are followed only through a link that the running user
// owns, and any other link is refused with 75. The file behind a link is
// mode 600 and, when the test runs as root, another user's: root would
// read it through any link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "listing/steps.h"
#include "support/private_tree.h"
#include "support/run_report.h"
#include "support/tool_run.h"

namespace {

namespace steps = listing::steps;
using support::answered_prompt;

constexpr uid_t kOtherUser = 65534;
const std::string kSecret = "SECRET root-only bytes\r\n";
const std::string kNone = " Sin descripci\xA2n\r\n";

// A mode-600 file outside the archive directory, another user's as root.
std::string plant_secret(const support::PrivateTree& tree, const std::string& name = "secret") {
  const std::string path = tree.ctl(name);
  support::write_file(path, kSecret, 0600);
  if (::geteuid() == 0 && ::chown(path.c_str(), kOtherUser, kOtherUser) != 0) ADD_FAILURE() << "chown";
  return path;
}

// A link at `link` to `target`, owned by another user when `foreign`
// (root only: nobody else may give a link away).
void plant_link(const std::string& target, const std::string& link, bool foreign) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
  if (foreign) {
    ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0) << link;
  }
}

bool can_plant_foreign_links() { return ::geteuid() == 0; }

TEST(Links, DescriptionIsNeverReadThroughALink) {
  for (const char* name : {"file_id.diz", "FILE_ID.DIZ", "File_Id.Diz"}) {
    for (bool foreign : {false, true}) {
      if (foreign && !can_plant_foreign_links()) continue;
      SCOPED_TRACE(std::string(name) + (foreign ? ", another user's link" : ", the user's own link"));
      support::PrivateTree tree;
      const std::string secret = plant_secret(tree);
      tree.set_list("A.ZIP\r\nB.ZIP\r\n");
      // The extractor removes a stale description, as ours does; for A it
      // leaves a link instead of one.
      tree.set_extractor_script(
          "rm -f file_id.diz FILE_ID.DIZ File_Id.Diz\n"
          "if [ \"$1\" = A.ZIP ]; then ln -s '" + secret + "' '" + name + "'" +
          (foreign ? "; chown -h " + std::to_string(kOtherUser) + " '" + name + "'" : std::string()) +
          "; else printf 'Juego\\r\\n' > file_id.diz; fi\n");
      const support::RunResult r = tree.run();
      ASSERT_FALSE(r.timed_out);
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"), "A.ZIP" + kNone + "B.ZIP Juego \r\n");
      EXPECT_EQ(r.out.find("SECRET"), std::string::npos);
      EXPECT_EQ(support::read_file(secret), kSecret);
      EXPECT_NE(r.out.find("Gracias por usar Rotulix"), std::string::npos) << r.out;
    }
  }
}

TEST(Links, ListingFileIsFollowedOnlyThroughTheUsersOwnLink) {
  for (const char* name : {"listabbs.txt", "LISTABBS.TXT"}) {
    for (bool foreign : {false, true}) {
      if (foreign && !can_plant_foreign_links()) continue;
      SCOPED_TRACE(std::string(name) + (foreign ? ", another user's link" : ", the user's own link"));
      support::PrivateTree tree;
      // Where a planted link would send the lines: a start-up file that a
      // shell runs at the next login.
      const std::string profile = tree.ctl("profile");
      support::write_file(profile, "# profile\n", 0600);
      plant_link(profile, tree.arcs() + "/" + name, foreign);
      tree.set_list("a;touch pwned;.zip\r\n");
      tree.set_description("Juego\r\n");
      const support::RunResult r = tree.run();
      ASSERT_FALSE(r.timed_out);
      EXPECT_TRUE(r.exited);
      if (foreign) {
        EXPECT_EQ(r.out, answered_prompt(tree.arcs()) +
                             support::untrapped_report("Path/File access error", steps::kOpenListingFile));
        EXPECT_EQ(support::read_file(profile), "# profile\n");
        EXPECT_TRUE(tree.calls().empty()) << "no extractor runs";
      } else {
        EXPECT_NE(r.out.find("Gracias por usar Rotulix"), std::string::npos) << r.out;
        EXPECT_EQ(support::read_file(profile), "# profile\na;touch pwned;.zip Juego \r\n");
      }
      EXPECT_FALSE(support::exists(tree.arcs() + "/pwned"));
    }
  }
}

TEST(Links, ListFileIsFollowedOnlyThroughTheUsersOwnLink) {
  for (const char* name : {"listazip.dat", "LISTAZIP.DAT"}) {
    for (bool foreign : {false, true}) {
      if (foreign && !can_plant_foreign_links()) continue;
      SCOPED_TRACE(std::string(name) + (foreign ? ", another user's link" : ", the user's own link"));
      // No list command: the list file is the one planted.
      support::PrivateTree tree(/*with_list_command=*/false);
      const std::string list = tree.ctl("list-elsewhere");
      support::write_file(list, "HIDDEN.ZIP\r\n", 0600);
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(list.c_str(), kOtherUser, kOtherUser), 0);
      }
      plant_link(list, tree.arcs() + "/" + name, foreign);
      const support::RunResult r = tree.run();
      ASSERT_FALSE(r.timed_out);
      EXPECT_TRUE(r.exited);
      if (foreign) {
        EXPECT_NE(r.out.find("\r\nError irrecuperable, c\xA2" "digo  75 \r\n"), std::string::npos) << r.out;
        EXPECT_TRUE(tree.calls().empty()) << "the list behind the link is not read";
      } else {
        ASSERT_EQ(tree.calls().size(), 1u);
        EXPECT_EQ(tree.calls()[0].args, (std::vector<std::string>{"HIDDEN.ZIP", "file_id.diz"}));
      }
      EXPECT_EQ(support::read_file(list), "HIDDEN.ZIP\r\n");
    }
  }
}

TEST(Links, ALinkSwappedInDuringTheRunIsNeverRead) {
  support::PrivateTree tree;
  const std::string secret = plant_secret(tree);
  constexpr int kArchives = 300;
  std::string list;
  for (int i = 0; i < kArchives; ++i) list += "A" + std::to_string(1000 + i) + ".ZIP\r\n";
  tree.set_list(list);
  // The extractor writes its description under a temporary name and moves
  // it into place, as ours does, so that it never writes through a link.
  tree.set_extractor_script("printf 'Juego\\r\\n' > .x.$$ && mv -f .x.$$ file_id.diz\n");

  // Meanwhile "file_id.diz" is swapped, again and again, between a link to
  // the secret and a regular file, each put in place by rename.
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    const std::string dir = tree.arcs() + "/";
    for (int i = 0; !done; ++i) {
      const std::string tmp = dir + ".swap" + std::to_string(i);
      if (i % 2 == 0) {
        if (::symlink(secret.c_str(), tmp.c_str()) != 0) continue;
      } else {
        support::write_file(tmp, "Planted\r\n");
      }
      if (std::rename(tmp.c_str(), (dir + "file_id.diz").c_str()) == 0) ++swaps;
    }
  });
  const support::RunResult r = tree.run(std::chrono::seconds(120));
  done = true;
  swapper.join();
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_GT(swaps, kArchives);

  const std::string listing = support::read_file(tree.arcs() + "/listabbs.txt");
  EXPECT_EQ(listing.find("SECRET"), std::string::npos);
  EXPECT_EQ(r.out.find("SECRET"), std::string::npos);
  EXPECT_EQ(support::read_file(secret), kSecret);
  // One line an archive, in order, each a description or none.
  std::size_t at = 0;
  for (int i = 0; i < kArchives; ++i) {
    const std::string name = "A" + std::to_string(1000 + i) + ".ZIP";
    SCOPED_TRACE(name);
    const std::size_t end = listing.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = listing.substr(at, end + 2 - at);
    EXPECT_TRUE(line == name + " Juego \r\n" || line == name + " Planted \r\n" || line == name + kNone) << line;
    at = end + 2;
  }
  EXPECT_EQ(at, listing.size());
}

}  // namespace
