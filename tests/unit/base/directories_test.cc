// DeleteFile and ChangeDirectory over the real disk, with failures injected
// at the host seam: which files count, the codes of their refusals, names
// found whatever their case, and a typed code page 437 name.
#include "base/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_module_test.h"
#include "support/raised_code.h"

namespace base {
namespace {

using namespace std::string_literals;
using support::code_of;
using support::Op;
using support::write_file;

class DirectoriesTest : public support::FileModuleTest {};

TEST_F(DirectoriesTest, DeleteFileRules) {
  write_file("plain.txt", "x");
  write_file(".hidden", "x");
  // A name with '*' is accepted and this file goes, whereas '?', '"' and '|' in a name are refused
  // with 64.
  write_file("a*b", "x");
  write_file("ro.txt", "x");
  ::chmod("ro.txt", 0444);
  std::filesystem::create_directory("adir");
  write_file("open.txt", "x");
  // Held open as number 2 through the table, so delete_file answers 55 for it, under "OPEN.TXT" as
  // well as "open.txt".
  files.table.open_file("open.txt", 2, FileMode::kRead);
  // A want of 0 means that nothing is raised. "C:plain.txt" loses its drive and so removes
  // plain.txt, while "adir" and ".hidden" give 53 although both are on the disk.
  const struct { std::string name; ErrorCode want; } kCases[] = {
      {"missing", 53},  {"adir", 53},     {".hidden", 53},    {"OPEN.TXT", 55},
      {"open.txt", 55}, {"ro.txt", 75},   {"", 52},           {"a?b\"", 64},
      {"a|b", 64},      {"a\x01", 64},    {"xy:z", 64},        {"nodir/x", 53},
      {"a*b", 0},       {"C:plain.txt", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code_of([&] { files.directories.delete_file(c.name); }), c.want);
  }
  EXPECT_TRUE(support::exists("open.txt"));
  EXPECT_TRUE(support::exists("ro.txt"));
  EXPECT_TRUE(support::exists(".hidden"));
  EXPECT_FALSE(support::exists("a*b"));
  EXPECT_FALSE(support::exists("plain.txt"));
}

TEST_F(DirectoriesTest, DeleteFileTakesALinkForNoPlainFile) {
  // Whatever the link leads to, it is not followed to decide, and neither
  // it nor its target goes.
  write_file("target.txt", "x");
  // Read-only, so that following ro-link would show: a read-only file gives 75, as ro.txt does
  // above, while the link itself has to give 53.
  write_file("ro-target.txt", "x", 0444);
  // Asked for below as "file_id.diz", so a link found only by ignoring case is refused as well.
  ASSERT_EQ(::symlink("target.txt", "FILE_ID.DIZ"), 0);
  ASSERT_EQ(::symlink("ro-target.txt", "ro-link"), 0);
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  for (const char* name : {"file_id.diz", "ro-link", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(code_of([&] { files.directories.delete_file(name); }), code::kFileNotFound);
  }
  // "dangling" counts as present only because exists looks at the link itself; its target was
  // never made.
  for (const char* name : {"FILE_ID.DIZ", "target.txt", "ro-link", "ro-target.txt", "dangling"}) {
    EXPECT_TRUE(support::exists(name)) << name;
  }
}

TEST_F(DirectoriesTest, DeleteFileFailuresAtTheSeam) {
  // An unspecified failure counts as 53 here, whereas change_directory turns the same kOther into
  // 76.
  const struct { Failure failure; ErrorCode want; } kCases[] = {
      {Failure::kAccessDenied, 75}, {Failure::kOther, 53}, {Failure::kWriteProtected, 70},
      {Failure::kDeviceIo, 57},     {Failure::kNotReady, 71},
  };
  // One file serves all the rows, since each injected failure has to leave it in place.
  write_file("victim", "x");
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    // Nothing is healed between rows, so each call has to replace the failure set before it;
    // otherwise a row would get the code of the previous one.
    fs.fail(Op::kRemove, c.failure);
    EXPECT_EQ(code_of([&] { files.directories.delete_file("victim"); }), c.want);
    EXPECT_TRUE(support::exists("victim"));
  }
}

TEST_F(DirectoriesTest, ChangeDirectoryRules) {
  const std::string start = support::current_directory();
  std::filesystem::create_directories("Archivos/Sub");
  // The s suffix keeps the NUL and what follows it. As a plain literal the name would end at
  // "Archivos", a directory that can be entered.
  const struct { std::string name; ErrorCode want; } kFailing[] = {
      {"", 76}, {"C:", 76}, {"nowhere", 76}, {"Archivos/none", 76}, {"Archivos\0/Sub"s, 76},
      {" Archivos", 76}, {"Archivos ", 76},  // handed over untrimmed
  };
  for (const auto& c : kFailing) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(code_of([&] { files.directories.change_directory(c.name); }), c.want);
    // A refused change must leave the process where it was; the relative names of the next rows
    // depend on it too.
    EXPECT_EQ(support::current_directory(), start);
  }
  // What lands is added to start. "c:archivos\sub" drops the drive, takes '\' as a separator and
  // matches without regard to case, so it ends in start + "/Archivos/Sub".
  const struct { std::string name; std::string lands; } kGood[] = {
      {"Archivos", "/Archivos"},         {"c:archivos\\sub", "/Archivos/Sub"},
      {"ARCHIVOS/SUB/", "/Archivos/Sub"}, {"C:" + start + "/archivos", "/Archivos"},
      {"Archivos/Sub/..", "/Archivos"},
  };
  for (const auto& c : kGood) {
    SCOPED_TRACE(c.name);
    files.directories.change_directory(c.name);
    EXPECT_EQ(support::current_directory(), start + c.lands);
    // Back to the start for the next row: from inside Archivos, "c:archivos\sub" would be looked
    // up one level too deep.
    std::filesystem::current_path(start);
  }
}

TEST_F(DirectoriesTest, ChangeDirectoryRefusesADirectoryNobodyMayEnter) {
  // Holds as root too: the missing search bits are an attribute of the directory.
  const std::string start = support::current_directory();
  std::filesystem::create_directory("closed");
  // Only the search bit is left out; the owner may still read and write the directory.
  std::filesystem::permissions("closed", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(code_of([&] { files.directories.change_directory("closed"); }), code::kPathFileAccessError);
  // The name in another case must still find the directory and give 75, not the 76 of a missing
  // path.
  EXPECT_EQ(code_of([&] { files.directories.change_directory("CLOSED"); }), code::kPathFileAccessError);
  EXPECT_EQ(support::current_directory(), start);
  // With the search bit back, the same name works, which shows that the missing bit alone caused
  // the refusals.
  std::filesystem::permissions("closed", std::filesystem::perms::owner_all);
  files.directories.change_directory("closed");
  EXPECT_EQ(support::current_directory(), start + "/closed");
  std::filesystem::current_path(start);
}

TEST_F(DirectoriesTest, ChangeDirectoryFailuresAtTheSeam) {
  const std::string start = support::current_directory();
  // The directory exists and can be entered, so each code below comes from the injected failure.
  std::filesystem::create_directory("d");
  const struct { Failure failure; ErrorCode want; } kCases[] = {
      {Failure::kAccessDenied, 75}, {Failure::kNotReady, 71}, {Failure::kMediumNotRecognised, 72},
      {Failure::kLockViolation, 70}, {Failure::kUnitNotRecognised, 68}, {Failure::kDeviceIo, 57},
      {Failure::kOther, 76},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    fs.fail(Op::kChangeDirectory, c.failure);
    EXPECT_EQ(code_of([&] { files.directories.change_directory("d"); }), c.want);
    EXPECT_EQ(support::current_directory(), start);
  }
}

TEST_F(DirectoriesTest, TypedCodePage437NameFindsItsUtf8Directory) {
  const std::string start = support::current_directory();
  std::filesystem::create_directory("m\xc3\xbasica");  // "música" in UTF-8
  // Byte 0xA3 is "ú" in code page 437, and C3 BA in UTF-8. The accented letter is already lower
  // case; only the ASCII letters differ in case.
  const std::string typed = "M\xa3SICA";                // as typed: code page 437, any case
  // With utf8 off the typed name must not match the UTF-8 bytes on the disk, so the same call
  // gives path not found until the flag is set.
  fs.utf8 = false;
  EXPECT_EQ(code_of([&] { files.directories.change_directory(typed); }), code::kPathNotFound);
  EXPECT_EQ(support::current_directory(), start);
  fs.utf8 = true;
  files.directories.change_directory(typed);
  EXPECT_EQ(support::current_directory(), start + "/m\xc3\xbasica");
}

}  // namespace
}  // namespace base
