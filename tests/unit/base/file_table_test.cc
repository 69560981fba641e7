// The FileTable over the real disk, with failures injected at the host
// seam: the text-file rules, the OpenFile checks and codes, appending, the
// transfers' failures, letter case and locks held by other processes.
#include "base/file_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/file_module_test.h"
#include "support/line_rule_cases.h"
#include "support/raised_code.h"

namespace base {
namespace {

using namespace std::string_literals;
using support::code_of;
using support::Op;
using support::read_file;
using support::write_file;

class FileTableTest : public support::FileModuleTest {
 protected:
  std::vector<std::string> read_all(int number) {
    std::vector<std::string> lines;
    while (!files.table.at_end_of_file(number)) lines.push_back(files.table.read_line(number));
    return lines;
  }
};

TEST_F(FileTableTest, ReadLineFollowsTheTextFileRules) {
  // The cases are shared with the fuzz targets' line model.
  for (const support::LineRuleCase& c : support::line_rule_cases()) {
    SCOPED_TRACE(c.what);
    write_file("t.txt", c.bytes);
    files.table.open_file("t.txt", 1, FileMode::kRead, c.ends);
    if (c.refused_after) {
      std::vector<std::string> lines;
      while (lines.size() < c.lines.size() && !files.table.at_end_of_file(1)) {
        lines.push_back(files.table.read_line(1));
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(code_of([&] { files.table.read_line(1); }), code::kIllegalFunctionCall);
    } else {
      EXPECT_EQ(read_all(1), c.lines);
      EXPECT_TRUE(files.table.at_end_of_file(1));
      EXPECT_EQ(code_of([&] { files.table.read_line(1); }), code::kInputPastEndOfFile);
    }
    files.table.close_file(1);
  }
}

TEST_F(FileTableTest, LineLengthLimitIsTheTextLimit) {
  write_file("long.txt", std::string(32767, 'a') + "\r\n" + std::string(32768, 'b') + "\r\n");
  files.table.open_file("long.txt", 1, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(1).size(), 32767u);
  EXPECT_EQ(code_of([&] { files.table.read_line(1); }), code::kIllegalFunctionCall);
  EXPECT_TRUE(files.table.is_open(1));
}

TEST_F(FileTableTest, PieceReadTakesLinesOfAnyLengthWhole) {
  // Lines far past the text limit, across many blocks, read in pieces of at
  // most 5 bytes (NUL still dropped, not counted): joined, the pieces give
  // each line whole; the line ends and the mark act as in whole lines, an
  // LF then CR split between two pieces included.
  const std::string huge(100000, 'h');
  write_file("d.txt", "ab\0cdefg\r\n"s + huge + "\nnext\r\n" + huge + "\r" + huge + "XY\x1aHIDDEN"s);
  files.table.open_file("d.txt", 1, FileMode::kRead, LineEnds::kCrOrLf);
  std::vector<std::string> lines;
  while (!files.table.at_end_of_file(1)) {
    std::string line;
    bool ended = false;
    while (!ended) {
      const std::string piece = files.table.read_line_piece(1, 5, ended);
      EXPECT_LE(piece.size(), 5u);
      line += piece;
    }
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"abcdefg", huge, "next", huge, huge + "XY"}));
  files.table.close_file(1);

  // With CR line ends, an LF is a byte of the line and a CR right after it
  // too, even when a piece ends between them.
  write_file("c.txt", "abcd\n\rxy\r\nz");
  files.table.open_file("c.txt", 2, FileMode::kRead);
  lines.clear();
  while (!files.table.at_end_of_file(2)) {
    std::string line;
    bool ended = false;
    while (!ended) line += files.table.read_line_piece(2, 5, ended);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"abcd\n\rxy", "z"}));
  files.table.close_file(2);
}

TEST_F(FileTableTest, OperationsCheckTheNumberAndTheMode) {
  write_file("r.txt", "x\r\n");
  files.table.open_file("r.txt", 1, FileMode::kRead);
  files.table.open_file("w.txt", 3, FileMode::kAppend);
  EXPECT_EQ(code_of([&] { files.table.at_end_of_file(2); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(code_of([&] { files.table.read_line(2); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(code_of([&] { files.table.write_line(2, "x"); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(code_of([&] { files.table.read_line(0); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(code_of([&] { files.table.at_end_of_file(3); }), code::kBadFileMode);
  EXPECT_EQ(code_of([&] { files.table.read_line(3); }), code::kInputPastEndOfFile);
  EXPECT_EQ(code_of([&] { files.table.write_line(1, "x"); }), code::kBadFileMode);
  // Closing a number that is not open does nothing.
  for (int n : {2, 0, 256, -1}) EXPECT_EQ(code_of([&] { files.table.close_file(n); }), 0);
  files.table.close_all_files();
  EXPECT_FALSE(files.table.is_open(1));
  EXPECT_FALSE(files.table.is_open(3));
}

TEST_F(FileTableTest, AppendWritesOverTheFirstMarkAmongTheLast128Bytes) {
  // The text ends at the mark: what stood behind it, which no reader ever
  // sees, is cut off with it at the first line written.
  const std::string far_mark = "\x1a" + std::string(199, 'a');
  const struct { const char* what; std::optional<std::string> before; std::string after; } kCases[] = {
      {"missing", std::nullopt, "XY\r\n"},
      {"empty", "", "XY\r\n"},
      {"no mark", "AB\r\n", "AB\r\nXY\r\n"},
      {"final mark", "AB\r\n\x1a", "AB\r\nXY\r\n"},
      {"two marks", "AB\x1a\x1a", "ABXY\r\n"},
      {"text behind the mark, longer", "AB\x1aLONGTAILTEXT", "ABXY\r\n"},
      {"text behind the mark, shorter", "AB\x1aT", "ABXY\r\n"},
      {"mark only", "\x1a", "XY\r\n"},
      {"mark before the last 128", far_mark, far_mark + "XY\r\n"},
      {"mark first of the last 128", std::string(72, 'p') + "\x1a" + std::string(127, 'q'),
       std::string(72, 'p') + "XY\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("out.txt");
    if (c.before) write_file("out.txt", *c.before);
    files.table.open_file("out.txt", 3, FileMode::kAppend);
    files.table.write_line(3, "XY");
    files.table.close_file(3);
    EXPECT_EQ(read_file("out.txt"), c.after);
  }
  // Without a line written, nothing is cut.
  write_file("out.txt", "AB\x1aTAIL");
  files.table.open_file("out.txt", 3, FileMode::kAppend);
  files.table.close_file(3);
  EXPECT_EQ(read_file("out.txt"), "AB\x1aTAIL");
}

TEST_F(FileTableTest, TheUsersOwnLinksAreFollowedHopByHop) {
  // A link to a link to a file not yet made, in another folder: the file is
  // made there, and the lines go to it.
  std::filesystem::create_directory("elsewhere");
  ASSERT_EQ(::symlink("elsewhere/hop", "LISTABBS.TXT"), 0);
  ASSERT_EQ(::symlink("real.txt", "elsewhere/hop"), 0);
  files.table.open_file("listabbs.txt", 3, FileMode::kAppend);
  files.table.write_line(3, "line");
  files.table.close_file(3);
  EXPECT_EQ(read_file("elsewhere/real.txt"), "line\r\n");
  files.table.open_file("listabbs.txt", 1, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(1), "line");
  files.table.close_file(1);
  // ... but never where the file itself must not be a link.
  EXPECT_EQ(code_of([&] { files.table.open_file("listabbs.txt", 1, FileMode::kRead, LineEnds::kCr, Links::kNone); }),
            code::kFileNotFound);
  // A loop of links is no file.
  ASSERT_EQ(::symlink("loop2", "loop1"), 0);
  ASSERT_EQ(::symlink("loop1", "loop2"), 0);
  EXPECT_EQ(code_of([&] { files.table.open_file("loop1", 1, FileMode::kRead); }), code::kFileNotFound);
}

TEST_F(FileTableTest, LinesLandAtTheEndWhoeverElseWrites) {
  files.table.open_file("out.txt", 3, FileMode::kAppend);
  files.table.write_line(3, "first");
  files.table.close_file(3);
  files.table.open_file("out.txt", 3, FileMode::kAppend);
  // Another program appends, and then empties the file, while it is open.
  {
    std::ofstream other("out.txt", std::ios::binary | std::ios::app);
    other << "OTHER\r\n";
  }
  files.table.write_line(3, "second");
  files.table.close_file(3);
  EXPECT_EQ(read_file("out.txt"), "first\r\nOTHER\r\nsecond\r\n");
  files.table.open_file("out.txt", 3, FileMode::kAppend);
  write_file("out.txt", "");
  files.table.write_line(3, "third");
  files.table.close_file(3);
  EXPECT_EQ(read_file("out.txt"), "third\r\n") << "no NUL bytes where the old end was";
}

TEST_F(FileTableTest, AppendCreatesAMissingFileAndWritesBytesUnchanged) {
  files.table.open_file("new.txt", 3, FileMode::kAppend);
  files.table.close_file(3);
  ASSERT_TRUE(support::exists("new.txt"));
  EXPECT_EQ(read_file("new.txt"), "");

  const std::string odd = "a\x1a\0\xa2\r\n\xff"s;
  const std::string long_line(1300, 'L');
  files.table.open_file("new.txt", 3, FileMode::kAppend);
  files.table.write_line(3, odd);
  files.table.write_line(3, long_line);
  files.table.write_line(3, "");
  files.table.close_all_files();
  EXPECT_EQ(read_file("new.txt"), odd + "\r\n" + long_line + "\r\n\r\n");
}

TEST_F(FileTableTest, OpenFileChecksComeInTheirOrder) {
  write_file("ok.txt", "x");
  files.table.open_file("ok.txt", 5, FileMode::kRead);
  const std::string dir_path = support::current_directory();
  // Full name: the directory, "/", the name; 4,096 bytes at most, the host's
  // path limit. The name goes through folders of 200 bytes, as no part of a
  // path may pass 255.
  const std::size_t room = 4096 - dir_path.size() - 1;
  std::string at_limit;
  while (room - at_limit.size() > 255) at_limit += std::string(200, 'd') + "/";
  std::filesystem::create_directories(at_limit);
  at_limit += std::string(room - at_limit.size(), 'n');
  const struct { std::string name; int number; ErrorCode want; } kCases[] = {
      {"", 0, 52},         {"", 5, 52},          {"a*b", 300, 64},   {"ok.txt", 0, 52},
      {"ok.txt", 256, 52}, {"ok.txt", 5, 55},    {"ab:c", 1, 64},    {"1:ok.txt", 1, 64},
      {"C:", 1, 64},       {"ok.txt:", 1, 64},   {"a?", 1, 64},      {"a\"b", 1, 64},
      {"a+b", 1, 64},      {"a,b", 1, 64},       {"a;b", 1, 64},     {"a<b", 1, 64},
      {"a=b", 1, 64},      {"a>b", 1, 64},       {"a[b", 1, 64},     {"a]b", 1, 64},
      {"a|b", 1, 64},      {"a\x01", 1, 64},     {"a\tb", 1, 64},    {"a\x1f", 1, 64},
      {at_limit + "x", 1, 64},  {at_limit, 1, 53},  {"missing", 1, 53},
      {"././" + at_limit, 1, 53},  // folded before it is measured
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.name) + " #" + std::to_string(c.number));
    EXPECT_EQ(code_of([&] { files.table.open_file(c.name, c.number, FileMode::kRead); }), c.want);
    EXPECT_EQ(code_of([&] { files.table.open_file(c.name, c.number, FileMode::kAppend); }),
              c.want == 53 ? 0 : c.want);
    if (c.number != 5) files.table.close_file(c.number);
    if (c.want == 53) std::filesystem::remove(c.name);
  }
  // A drive letter is dropped; both separators work.
  std::filesystem::create_directory("sub");
  write_file("sub/in.txt", "in\r\n");
  files.table.open_file("c:sub\\in.txt", 1, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(1), "in");
  files.table.open_file("C:" + dir_path + "/sub/in.txt", 2, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(2), "in");
}

TEST_F(FileTableTest, DeviceUnavailableWhenTheCurrentDirectoryIsGone) {
  fs.fail(Op::kCurrentDirectory, Failure::kFileNotFound);
  EXPECT_EQ(code_of([&] { files.table.open_file("a*b", 1, FileMode::kRead); }), code::kDeviceUnavailable);
  EXPECT_EQ(code_of([&] { files.directories.delete_file("x"); }), code::kDeviceUnavailable);
  // An absolute name does not need it: the character check comes next.
  EXPECT_EQ(code_of([&] { files.table.open_file("/a*b", 1, FileMode::kRead); }), code::kBadFileName);
  EXPECT_EQ(code_of([&] { files.table.open_file("", 1, FileMode::kRead); }), code::kBadFileNameOrNumber);
}

TEST_F(FileTableTest, AppendRefusesAFullNameAlreadyOpen) {
  write_file("list.txt", "x");
  std::filesystem::create_directory("sub");
  files.table.open_file("list.txt", 1, FileMode::kRead);
  files.table.open_file("LIST.TXT", 2, FileMode::kRead);  // reading twice is allowed
  for (const char* name : {"list.txt", "List.Txt", "sub/../list.txt", "./LIST.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(code_of([&] { files.table.open_file(name, 3, FileMode::kAppend); }), code::kFileAlreadyOpen);
    EXPECT_FALSE(files.table.is_open(3));
  }
  files.table.close_all_files();
  files.table.open_file("list.txt", 3, FileMode::kAppend);
  EXPECT_EQ(code_of([&] { files.table.open_file("LIST.txt", 4, FileMode::kAppend); }), code::kFileAlreadyOpen);
}

TEST_F(FileTableTest, OpenFailuresGiveTheirCodesAndLeaveTheNumberFree) {
  std::filesystem::create_directory("adir");
  write_file("plain", "x");
  write_file("ro.txt", "x");
  ::chmod("ro.txt", 0444);  // read-only as an attribute: root included
  write_file("unreadable", "x");
  ::chmod("unreadable", 0200);  // no read bit for anybody: refused for root too
  const struct { std::string name; FileMode mode; ErrorCode want; } kCases[] = {
      {"missing", FileMode::kRead, 53},      {"nodir/x.txt", FileMode::kRead, 76},
      {"nodir/x.txt", FileMode::kAppend, 76}, {"plain/x.txt", FileMode::kRead, 76},
      {"adir", FileMode::kRead, 75},         {"adir", FileMode::kAppend, 75},
      {"ro.txt", FileMode::kAppend, 75},      {"unreadable", FileMode::kRead, 75},
      {"unreadable", FileMode::kAppend, 75},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code_of([&] { files.table.open_file(c.name, 1, c.mode); }), c.want);
    EXPECT_FALSE(files.table.is_open(1));
  }
  EXPECT_EQ(fs.open_handles(), 0);
  files.table.open_file("ro.txt", 1, FileMode::kRead);  // reading it is fine
  EXPECT_EQ(read_file("ro.txt"), "x");
}

TEST_F(FileTableTest, FailuresAtTheSeamBecomeTheOperationsCodes) {
  const struct { Op op; Failure failure; FileMode mode; ErrorCode want; } kCases[] = {
      {Op::kOpenRead, Failure::kAccessDenied, FileMode::kRead, 75},
      {Op::kOpenRead, Failure::kLockViolation, FileMode::kRead, 70},
      {Op::kOpenRead, Failure::kOther, FileMode::kRead, 53},
      {Op::kOpenRead, Failure::kNotReady, FileMode::kRead, 71},
      {Op::kOpenRead, Failure::kMediumNotRecognised, FileMode::kRead, 72},
      {Op::kOpenRead, Failure::kUnitNotRecognised, FileMode::kRead, 68},
      {Op::kOpenRead, Failure::kDeviceIo, FileMode::kRead, 57},
      {Op::kOpenAppend, Failure::kWriteProtected, FileMode::kAppend, 70},
      {Op::kOpenAppend, Failure::kAccessDenied, FileMode::kAppend, 75},
      {Op::kOpenAppend, Failure::kOther, FileMode::kAppend, 75},
      {Op::kCreate, Failure::kDirectoryFull, FileMode::kAppend, 67},
      {Op::kCreate, Failure::kDiskFull, FileMode::kAppend, 67},
      {Op::kCreate, Failure::kFileNotFound, FileMode::kAppend, 53},
      {Op::kCreate, Failure::kAccessDenied, FileMode::kAppend, 75},
      {Op::kCreate, Failure::kWriteProtected, FileMode::kAppend, 70},
      {Op::kCreate, Failure::kOther, FileMode::kAppend, 75},
      {Op::kRead, Failure::kDeviceIo, FileMode::kAppend, 57},  // the search for the mark
      {Op::kSeek, Failure::kOther, FileMode::kAppend, 75},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.op) << "/" << static_cast<int>(c.failure));
    std::filesystem::remove("f.txt");
    if (c.op != Op::kCreate) write_file("f.txt", "data\x1a");
    fs.fail(c.op, c.failure);
    EXPECT_EQ(code_of([&] { files.table.open_file("f.txt", 2, c.mode); }), c.want);
    // The cause stays known: a lock held elsewhere is told from a medium
    // that is write-protected, though both give 70.
    EXPECT_EQ(files.table.last_open_failure(), c.failure);
    fs.heal(c.op);
    EXPECT_FALSE(files.table.is_open(2));
    EXPECT_EQ(fs.open_handles(), 0);
  }
  files.table.open_file("f.txt", 2, FileMode::kRead);
  EXPECT_EQ(files.table.last_open_failure(), Failure::kNone);
}

TEST_F(FileTableTest, ShortWriteGivesDiskFullAndFreesTheNumber) {
  // Each line goes to the file when it is written, whole or not at all.
  files.table.open_file("full.txt", 3, FileMode::kAppend);
  files.table.write_line(3, "abc");
  EXPECT_EQ(read_file("full.txt"), "abc\r\n");
  fs.fail(Op::kWrite, Failure::kDiskFull);
  EXPECT_EQ(code_of([&] { files.table.write_line(3, std::string(600, 'z')); }), code::kDiskFull);
  EXPECT_FALSE(files.table.is_open(3));
  EXPECT_EQ(fs.open_handles(), 0);
  EXPECT_EQ(read_file("full.txt"), "abc\r\n");
  // The number is free for a new opening.
  fs.heal(Op::kWrite);
  files.table.open_file("full3.txt", 3, FileMode::kAppend);
  EXPECT_TRUE(files.table.is_open(3));
}

TEST_F(FileTableTest, LinesThatTheDiskCannotTakeLeaveNoPartBehind) {
  // A disk with room for two lines and a half: the third is not there at all.
  fs.room("listabbs.txt", 2 * 12 + 6);
  files.table.open_file("listabbs.txt", 3, FileMode::kAppend);
  files.table.write_line(3, "GAME1.ZIP ");
  files.table.write_line(3, "GAME2.ZIP ");
  EXPECT_EQ(code_of([&] { files.table.write_line(3, "GAME3.ZIP "); }), code::kDiskFull);
  EXPECT_EQ(read_file("listabbs.txt"), "GAME1.ZIP \r\nGAME2.ZIP \r\n");
}

TEST_F(FileTableTest, TransferFailuresGiveTheirCodes) {
  const struct { Op op; Failure failure; ErrorCode want; bool reading; } kCases[] = {
      {Op::kRead, Failure::kDeviceIo, 57, true},       {Op::kRead, Failure::kLockViolation, 70, true},
      {Op::kRead, Failure::kAccessDenied, 75, true},   {Op::kRead, Failure::kNotReady, 71, true},
      {Op::kWrite, Failure::kDeviceIo, 57, false},     {Op::kWrite, Failure::kWriteProtected, 70, false},
      {Op::kWrite, Failure::kAccessDenied, 75, false}, {Op::kWrite, Failure::kLockViolation, 70, false},
      {Op::kClose, Failure::kDeviceIo, 57, false},     {Op::kClose, Failure::kOther, 75, false},
  };
  write_file("in.txt", "line\r\n");
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.op) << "/" << static_cast<int>(c.failure));
    if (c.reading) {
      files.table.open_file("in.txt", 1, FileMode::kRead);
      fs.fail(c.op, c.failure);
      EXPECT_EQ(code_of([&] { files.table.at_end_of_file(1); }), c.want);
      EXPECT_EQ(code_of([&] { files.table.read_line(1); }), c.want);
      EXPECT_TRUE(files.table.is_open(1));
      fs.heal(c.op);
      EXPECT_EQ(files.table.read_line(1), "line");
      files.table.close_file(1);
    } else if (c.op == Op::kWrite) {
      files.table.open_file("out.txt", 3, FileMode::kAppend);
      fs.fail(c.op, c.failure);
      EXPECT_EQ(code_of([&] { files.table.write_line(3, "x"); }), c.want);
      EXPECT_TRUE(files.table.is_open(3));
      fs.heal(c.op);
      files.table.close_file(3);
    } else {
      files.table.open_file("out.txt", 3, FileMode::kAppend);
      files.table.write_line(3, "x");
      fs.fail(c.op, c.failure);
      // Closing fails, and the file is closed all the same.
      EXPECT_EQ(code_of([&] { files.table.close_file(3); }), c.want);
      fs.heal(c.op);
      EXPECT_FALSE(files.table.is_open(3));
    }
    EXPECT_EQ(fs.open_handles(), 0);
  }
}

TEST_F(FileTableTest, CloseAllReportingGoesOnAfterAFailure) {
  files.table.open_file("a.txt", 1, FileMode::kAppend);
  files.table.open_file("b.txt", 2, FileMode::kAppend);
  files.table.write_line(1, "one");
  files.table.write_line(2, "two");
  fs.fail(Op::kClose, Failure::kDeviceIo, /*pass=*/1);  // the first close passes
  std::vector<ErrorCode> reported;
  files.table.close_all_files_reporting([&](ErrorCode c) { reported.push_back(c); });
  EXPECT_EQ(reported, std::vector<ErrorCode>{code::kDeviceIoError});
  EXPECT_EQ(read_file("a.txt"), "one\r\n");
  EXPECT_FALSE(files.table.is_open(1));
  EXPECT_FALSE(files.table.is_open(2));
  EXPECT_EQ(fs.open_handles(), 0);
}

TEST_F(FileTableTest, NamesAreFoundWhateverTheirCase) {
  write_file("FILE_ID.DIZ", "Space game\r\n");
  files.table.open_file("file_id.diz", 2, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(2), "Space game");
  files.table.close_file(2);
  files.directories.delete_file("file_id.diz");
  EXPECT_FALSE(support::exists("FILE_ID.DIZ"));

  // The exact name first; else the first match in byte order.
  write_file("Notes.txt", "mixed\r\n");
  write_file("NOTES.TXT", "upper\r\n");
  write_file("notes.TXT", "lower\r\n");
  files.table.open_file("notes.TXT", 1, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(1), "lower");
  files.table.open_file("notes.txt", 2, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(2), "upper");  // "NOTES.TXT" < "Notes.txt" < "notes.TXT"
  files.table.close_all_files();

  // Directories on the way too; only a directory matches an inner part.
  write_file("DATA", "not a directory, though first in byte order");
  std::filesystem::create_directory("Data");
  write_file("Data/Inner.Txt", "inner\r\n");
  files.table.open_file("data/inner.txt", 1, FileMode::kRead);
  EXPECT_EQ(files.table.read_line(1), "inner");

  // A new file takes the name as given.
  files.table.open_file("NewList.Txt", 3, FileMode::kAppend);
  files.table.close_all_files();
  EXPECT_TRUE(support::exists("NewList.Txt"));
  // Appending finds the existing file in another case.
  files.table.open_file("newlist.txt", 3, FileMode::kAppend);
  files.table.write_line(3, "z");
  files.table.close_all_files();
  EXPECT_FALSE(support::exists("newlist.txt"));
  EXPECT_EQ(read_file("NewList.Txt"), "z\r\n");
}

// A second process holds a lock on the file while the test runs.
class LockHolder {
 public:
  // kind: F_RDLCK or F_WRLCK as an fcntl record lock; LOCK_SH or LOCK_EX
  // (with flock = true) as a whole-file flock.
  LockHolder(const char* path, int kind, bool use_flock) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only the parent's end of the release pipe may keep it open.
      ::close(release_[1]);
      ::close(ready[0]);
      const int fd = ::open(path, O_RDWR);
      int ok = -1;
      if (use_flock) {
        ok = ::flock(fd, kind | LOCK_NB);
      } else {
        struct flock lock {};
        lock.l_type = static_cast<short>(kind);
        lock.l_whence = SEEK_SET;
        ok = ::fcntl(fd, F_SETLK, &lock);
      }
      const char c = ok == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      char wait_for;
      (void)!::read(release_[0], &wait_for, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char c = 'n';
    (void)!::read(ready[0], &c, 1);  // blocks until the child holds the lock
    ::close(ready[0]);
    locked_ = c == 'y';
  }
  ~LockHolder() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool locked_ = false;
};

TEST_F(FileTableTest, LocksHeldByAnotherProcessRefuseTheOpening) {
  write_file("shared.dat", "x\r\n");
  const struct { int kind; bool use_flock; ErrorCode read, append; } kCases[] = {
      {F_WRLCK, false, 70, 70}, {F_RDLCK, false, 0, 70},
      {LOCK_EX, true, 70, 70},  {LOCK_SH, true, 0, 70},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.kind << (c.use_flock ? " flock" : " fcntl"));
    LockHolder holder("shared.dat", c.kind, c.use_flock);
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(code_of([&] { files.table.open_file("shared.dat", 1, FileMode::kRead); }), c.read);
    files.table.close_file(1);
    EXPECT_EQ(code_of([&] { files.table.open_file("shared.dat", 3, FileMode::kAppend); }), c.append);
    files.table.close_all_files();
  }
  // Once released, both openings work.
  files.table.open_file("shared.dat", 3, FileMode::kAppend);
  EXPECT_TRUE(files.table.is_open(3));
}

}  // namespace
}  // namespace base
