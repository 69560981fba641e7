// The list command listazip.bat, as the build leaves it beside build/rotulix,
// run in a directory of awkward names.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "support/tool_run.h"

namespace {

class Listazip : public testing::Test {
 protected:
  support::RunResult run() {
    support::RunOptions o;
    o.cwd = dir_.path();
    o.env = support::env_with_path("/usr/bin:/bin");
    return support::run_program({std::string(ROTULIX_BINARY_DIR) + "/listazip.bat"}, o);
  }
  void touch(const std::string& name) { support::write_file(dir_ / name, "x"); }
  support::ScratchDir dir_;
};

TEST_F(Listazip, ListsRegularArchiveFilesInByteOrderWithCrLf) {
  for (const char* name : {"b.zip", "A.ZIP", "c.Rar", "d.arj", "e.ARJ", "-o.zip", "sp ace &x.zip",
                           "quo'te\"$(x).rar", "back\\slash.zip", "\xA2" "acute.zip", ".z.zip",
                           "x.zipx", "zip", "readme.txt", "file_id.diz", "listabbs.txt", "a.zip.old"}) {
    touch(name);
  }
  ASSERT_EQ(::mkdir((dir_ / "dir.zip").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("b.zip", (dir_ / "link.zip").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "fifo.rar").c_str(), 0644), 0);
  const auto r = run();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::read_file(dir_ / "listazip.dat"),
            "-o.zip\r\n.z.zip\r\nA.ZIP\r\nb.zip\r\nback\\slash.zip\r\nc.Rar\r\nd.arj\r\ne.ARJ\r\n"
            "quo'te\"$(x).rar\r\nsp ace &x.zip\r\n\xA2" "acute.zip\r\n");
}

TEST_F(Listazip, LeavesOutAndNamesWhatAListFileCannotCarry) {
  for (const char* name : {"ok.zip", "cr\r.zip", "lf\n.arj", "sub\x1a.rar"}) touch(name);
  const auto r = run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(support::read_file(dir_ / "listazip.dat"), "ok.zip\r\n");
  for (const char* shown : {"cr\\r.zip\n", "lf\\n.arj\n", "sub\\x1a.rar\n"}) {
    EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
  }
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
}

TEST_F(Listazip, AnEmptyDirectoryGivesAnEmptyListAndALinkIsReplacedNotFollowed) {
  support::ScratchDir elsewhere;
  support::write_file(elsewhere / "secret", "secret");
  ASSERT_EQ(::symlink((elsewhere / "secret").c_str(), (dir_ / "listazip.dat").c_str()), 0);
  const auto r = run();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::lstat((dir_ / "listazip.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(support::read_file(elsewhere / "secret"), "secret");
  EXPECT_EQ(support::list_dir(dir_.path()), std::vector<std::string>{"listazip.dat"});
}

}  // namespace
