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
  // Links that lead to a regular file are listed (a sysop links archives in
  // from a CD-ROM tree); links to anything else, or to nothing, are not.
  ASSERT_EQ(::symlink("b.zip", (dir_ / "link.zip").c_str()), 0);
  ASSERT_EQ(::symlink("dir.zip", (dir_ / "linkdir.zip").c_str()), 0);
  ASSERT_EQ(::symlink("missing.zip", (dir_ / "dangling.zip").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "fifo.rar").c_str(), 0644), 0);
  const auto r = run();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::read_file(dir_ / "listazip.dat"),
            "-o.zip\r\n.z.zip\r\nA.ZIP\r\nb.zip\r\nback\\slash.zip\r\nc.Rar\r\nd.arj\r\ne.ARJ\r\n"
            "link.zip\r\nquo'te\"$(x).rar\r\nsp ace &x.zip\r\n\xA2" "acute.zip\r\n");
}

TEST_F(Listazip, LeavesOutAndNamesWhatAListFileCannotCarry) {
  // Each control byte of a name left out shows as \x and two lowercase hex
  // digits: a title-setting sequence an uploader put in a name never
  // reaches the terminal. Names the list carries keep their bytes.
  for (const char* name : {"ok.zip", "cr\r.zip", "lf\n.arj", "sub\x1a.rar", "t\x1b]2;owned\x07\r\x7f.zip",
                           "esc\x1b.zip"}) {
    touch(name);
  }
  const auto r = run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(support::read_file(dir_ / "listazip.dat"), "esc\x1b.zip\r\nok.zip\r\n");
  for (const char* shown : {": cr\\x0d.zip\n", ": lf\\x0a.arj\n", ": sub\\x1a.rar\n",
                            ": t\\x1b]2;owned\\x07\\x0d\\x7f.zip\n"}) {
    EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
  }
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
  EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end(), [](char c) {
    return c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
  })) << r.err;
}

// An old list file, or a link planted under its name, goes before the
// listing; a directory without archives then has no list file at all, so
// that Rotulix says it found none.
TEST_F(Listazip, AnOldListGoesFirstAndNoArchivesLeaveNoList) {
  support::ScratchDir elsewhere;
  support::write_file(elsewhere / "secret", "secret");
  const struct {
    const char* what;
    bool link;
    bool archive;
    std::string list;  // empty: no list file
  } kCases[] = {
      {"a list left by a run cut short, no archive", false, false, ""},
      {"a planted link, no archive", true, false, ""},
      {"a list left by a run cut short, one archive", false, true, "new.zip\r\n"},
      {"a planted link, one archive", true, true, "new.zip\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::ScratchDir dir;
    if (c.link) {
      ASSERT_EQ(::symlink((elsewhere / "secret").c_str(), (dir / "listazip.dat").c_str()), 0);
    } else {
      support::write_file(dir / "listazip.dat", "OLD.ZIP\r\n");
    }
    if (c.archive) support::write_file(dir / "new.zip", "x");
    support::RunOptions o;
    o.cwd = dir.path();
    o.env = support::env_with_path("/usr/bin:/bin");
    const auto r = support::run_program({std::string(ROTULIX_BINARY_DIR) + "/listazip.bat"}, o);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(support::read_file(elsewhere / "secret"), "secret");
    if (c.list.empty()) {
      EXPECT_FALSE(support::exists(dir / "listazip.dat"));
      EXPECT_TRUE(support::list_dir(dir.path()).empty() || c.archive);
    } else {
      struct stat st;
      ASSERT_EQ(::lstat((dir / "listazip.dat").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(support::read_file(dir / "listazip.dat"), c.list);
      EXPECT_EQ(support::list_dir(dir.path()), (std::vector<std::string>{"listazip.dat", "new.zip"}));
    }
  }
}

// A list that cannot be written is said so on standard error, and no list
// file is left: Rotulix then says it found no archives.
TEST_F(Listazip, AListThatCannotBeWrittenIsSaidSoAndLeavesNone) {
  touch("a.zip");
  ASSERT_EQ(::mkdir((dir_ / "listazip.dat").c_str(), 0755), 0);
  auto r = run();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err.rfind("listazip.bat: cannot write listazip.dat: ", 0), 0u) << r.err;
  EXPECT_EQ(support::list_dir(dir_.path()), (std::vector<std::string>{"a.zip", "listazip.dat"}));
  if (::geteuid() != 0) {  // root writes into a read-only directory all the same
    ASSERT_EQ(::rmdir((dir_ / "listazip.dat").c_str()), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
    r = run();
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err.rfind("listazip.bat: cannot write listazip.dat: ", 0), 0u) << r.err;
    EXPECT_EQ(support::list_dir(dir_.path()), std::vector<std::string>{"a.zip"});
  }
}

}  // namespace
