/*
 * Checks that DirectoryIndex, which finds names in the current directory whatever their case,
 * never answers from an outdated reading. The tests change the directory between questions, from
 * this process and through a shell, and ask the same index again. Expected names are either
 * written out or read afresh by truth, and both sides are sorted because a directory has no fixed
 * order. They need a file system that keeps names differing only in case apart.
 */
#include "host/posix/directory_index.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host {
namespace {

using support::write_file;

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> ask(DirectoryIndex& index, const std::string& name) {
  std::vector<std::string> out;
  EXPECT_TRUE(index.matches(name, out));
  return sorted(out);
}

// What a fresh read of the directory says.
std::vector<std::string> truth(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string n = entry.path().filename().string();
    // The sizes are compared first because std::equal is given no end for `name` and would read
    // past it for a longer entry.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return toupper(a) == toupper(b); })) {
      out.push_back(n);
    }
  }
  return sorted(out);
}

// One index serves all the steps, so each answer could still be the one before it. The steps cover
// a name added, removed, and renamed out of and into the match.
TEST(DirectoryIndex, KeptAnswersFollowEveryChangeOfTheDirectory) {
  support::TempDir dir;
  DirectoryIndex index;
  using V = std::vector<std::string>;
  EXPECT_EQ(ask(index, "file_id.diz"), V{});
  write_file("FILE_ID.DIZ", "x");
  EXPECT_EQ(ask(index, "file_id.diz"), V{"FILE_ID.DIZ"});
  // Another process makes one too.
  ASSERT_EQ(::system("touch File_Id.Diz"), 0);
  EXPECT_EQ(ask(index, "FILE_ID.diz"), (V{"FILE_ID.DIZ", "File_Id.Diz"}));
  std::filesystem::remove("FILE_ID.DIZ");
  EXPECT_EQ(ask(index, "file_id.diz"), V{"File_Id.Diz"});
  std::filesystem::rename("File_Id.Diz", "other.txt");
  EXPECT_EQ(ask(index, "file_id.diz"), V{});
  std::filesystem::rename("other.txt", "file_id.DIZ");
  EXPECT_EQ(ask(index, "file_id.diz"), V{"file_id.DIZ"});
  // A name of the same length that differs in more than case is no match.
  write_file("file_id.dix", "x");
  EXPECT_EQ(ask(index, "file_id.diz"), V{"file_id.DIZ"});
  EXPECT_EQ(ask(index, "FILE_ID.DIX"), V{"file_id.dix"});
}

TEST(DirectoryIndex, ManyQuickChangesNeverLeaveAStaleAnswer) {
  support::TempDir dir;
  DirectoryIndex index;
  // Rounds follow each other at once, so changes may share a timestamp. Even rounds write and odd
  // ones remove, sometimes a name that is not there, which remove accepts.
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    const std::string name = i % 3 == 0 ? "FILE_ID.DIZ" : i % 3 == 1 ? "file_id.diz" : "File_ID.diz";
    if (i % 2 == 0) {
      write_file(name, "x");
    } else {
      std::filesystem::remove(name);
      if (i % 5 == 0) {
        // In round 5 this swaps file_id.diz for FILE_ID.DIZ, so the number of entries is the same
        // before and after the command and only the spelling tells.
        ASSERT_EQ(::system("touch FILE_ID.DIZ && rm -f file_id.diz"), 0);
      }
    }
    EXPECT_EQ(ask(index, "file_id.diz"), truth("file_id.diz"));
  }
}

TEST(DirectoryIndex, AnotherCurrentDirectoryIsReadAfresh) {
  support::TempDir dir;
  std::filesystem::create_directory("a");
  std::filesystem::create_directory("b");
  write_file("a/LISTAZIP.DAT", "x");
  write_file("b/listazip.dat", "x");
  DirectoryIndex index;
  ASSERT_EQ(::chdir("a"), 0);
  EXPECT_EQ(ask(index, "listazip.dat"), std::vector<std::string>{"LISTAZIP.DAT"});
  ASSERT_EQ(::chdir("../b"), 0);
  // Announces the change of directory; the next one is made without this call.
  index.forget();
  EXPECT_EQ(ask(index, "listazip.dat"), std::vector<std::string>{"listazip.dat"});
  // Even unannounced, a change of directory is noticed.
  ASSERT_EQ(::chdir("../a"), 0);
  EXPECT_EQ(ask(index, "listazip.dat"), std::vector<std::string>{"LISTAZIP.DAT"});
  // Leaves the subdirectory before `index` and `dir` are destroyed.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
}

}  // namespace
}  // namespace host
