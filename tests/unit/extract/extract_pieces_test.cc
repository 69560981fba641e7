/*
 * Tests the small steps between a request and the written member: parsing the arguments, choosing
 * a member by name, collecting and checking its bytes, clearing old files and writing the new one.
 * The first group works on values in memory. The tests on InScratchDir work on real files by
 * relative name, since remove_stale and write_member act in the current directory. There
 * remove_stale normally runs before write_member, and some tests leave it out to see what
 * write_member does alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "handoff.h"
#include "member_check.h"
#include "member_data.h"
#include "member_match.h"
#include "output_file.h"
#include "reader_patterns.h"
#include "request.h"
#include "stale_files.h"
#include "support/tool_run.h"

namespace extract {
namespace {

// A leading "./" or "/" does not count as a folder, while ".." does. The name must be the whole
// last part of the path, so a longer name, a trailing slash or a further part gives kNone.
TEST(MemberMatch, LastPathPartIgnoringAsciiCaseOnly) {
  const struct {
    const char* stored;
    const char* wanted;
    Match want;
  } kCases[] = {
      {"FILE_ID.DIZ", "file_id.diz", Match::kTopLevel},
      {"File_Id.Diz", "file_id.diz", Match::kTopLevel},
      {"./FILE_ID.DIZ", "file_id.diz", Match::kTopLevel},
      {"/FILE_ID.DIZ", "file_id.diz", Match::kTopLevel},
      {"DOCS/FILE_ID.DIZ", "file_id.diz", Match::kInFolder},
      {"DOCS\\FILE_ID.DIZ", "file_id.diz", Match::kInFolder},
      {"../FILE_ID.DIZ", "file_id.diz", Match::kInFolder},
      {"/etc/FILE_ID.DIZ", "file_id.diz", Match::kInFolder},
      {"FILE_ID.DIZ/", "file_id.diz", Match::kNone},
      {"FILE_ID.DIZ.BAK", "file_id.diz", Match::kNone},
      {"XFILE_ID.DIZ", "file_id.diz", Match::kNone},
      {"FILE_ID.DIZ/README", "file_id.diz", Match::kNone},
      // Only A-Z fold: the byte 0x90 is not the capital of 0x82.
      {"\x90T\x82.DIZ", "\x82t\x82.diz", Match::kNone},
      {"\x82T\x82.DIZ", "\x82t\x82.diz", Match::kTopLevel},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(match_member(c.stored, c.wanted), c.want);
  }
}

// The result of offer says whether the member just offered became the choice, which index then
// reports.
TEST(MemberChoice, FirstTopLevelWinsElseFirstInAFolder) {
  MemberChoice folder_only;
  EXPECT_TRUE(folder_only.offer(2, Match::kInFolder));
  EXPECT_FALSE(folder_only.offer(5, Match::kInFolder));
  EXPECT_EQ(folder_only.index(), 2);

  MemberChoice mixed;
  EXPECT_FALSE(mixed.offer(0, Match::kNone));
  EXPECT_TRUE(mixed.offer(1, Match::kInFolder));
  // A top-level match displaces the folder match taken before it; after that neither a second
  // top-level match nor another folder match changes the choice.
  EXPECT_TRUE(mixed.offer(3, Match::kTopLevel));
  EXPECT_FALSE(mixed.offer(4, Match::kTopLevel));
  EXPECT_FALSE(mixed.offer(6, Match::kInFolder));
  EXPECT_EQ(mixed.index(), 3);
  EXPECT_TRUE(mixed.top_level());
}

// The wanted strings are C++ literals, so each doubled backslash is one in the result. A dash is
// escaped in first place only, where it would read as an option. The byte 0xE9 turns into an
// unescaped ?, which matches any one character.
TEST(UnzipLiteral, EscapesEveryPatternCharacterAndALeadingDash) {
  const struct {
    const char* name;
    const char* want;
  } kCases[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ"},
      {"a[1]*?.diz", "a\\[1\\]\\*\\?.diz"},
      {"back\\slash", "back\\\\slash"},
      {"-x", "\\-x"},
      {"a-b", "a-b"},
      {"M\xE9SICA/FILE_ID.DIZ", "M?SICA/FILE_ID.DIZ"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unzip_literal(c.name), c.want);
  }
}

// The program's name, without its folder, picks the form, and what follows is taken by position,
// so an archive called "-o.zip" is no option. Names to extract may hold no folder part. In the
// refused cases the tool and archive columns are fillers that are not compared.
TEST(Request, ThreeFormsByPositionAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    Tool tool;
    std::string archive;
  };
  const Case kCases[] = {
      {{"/x/pkunzip", "GAME.ZIP", "file_id.diz"}, true, Tool::kPkunzip, "GAME.ZIP"},
      {{"pkunzip", "-o.zip", "file_id.diz"}, true, Tool::kPkunzip, "-o.zip"},
      {{"unrar", "x", "-x.rar", "file_id.diz"}, true, Tool::kUnrar, "-x.rar"},
      {{"arj", "e", "A B.ARJ", "file_id.diz", "readme"}, true, Tool::kArj, "A B.ARJ"},
      {{"arj", "l", "A.ARJ", "file_id.diz"}, false, Tool::kArj, ""},
      {{"unrar", "GAME.RAR", "file_id.diz"}, false, Tool::kUnrar, ""},
      {{"pkunzip", "GAME.ZIP"}, false, Tool::kPkunzip, ""},
      {{"pkunzip", "GAME.ZIP", "../file_id.diz"}, false, Tool::kPkunzip, ""},
      {{"pkunzip", "GAME.ZIP", ".."}, false, Tool::kPkunzip, ""},
      {{"unzip", "GAME.ZIP", "file_id.diz"}, false, Tool::kPkunzip, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Request r;
    std::string error;
    ASSERT_EQ(parse_request(c.args, r, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(r.tool, c.tool);
      EXPECT_EQ(r.archive, c.archive);
      EXPECT_EQ(r.names.back(), c.args.back());
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(MemberData, KeepsOneMebibyteChecksEverythingStopsPastTheReadCap) {
  MemberData d;
  const std::string chunk(300 * 1024, 'a');
  // Four chunks make 1200 KiB, more than the 1024 KiB kept. take still returns true, because the
  // bytes past the write cap must be read for the checksum.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(d.take(chunk.data(), chunk.size()));
  EXPECT_EQ(d.kept().size(), kWriteCap);
  EXPECT_TRUE(d.cut());
  EXPECT_FALSE(d.stopped());
  MemberData small;
  small.take("hello", 5);
  EXPECT_EQ(small.crc(), 0x3610A686u);
  EXPECT_FALSE(small.cut());
  const std::string big(1 << 20, '\0');
  MemberData bomb;
  int calls = 0;
  while (bomb.take(big.data(), big.size())) ++calls;
  // Sixteen calls of 1 MiB reach the read cap exactly and are accepted; the seventeenth goes past
  // it, returns false and ends the loop uncounted.
  EXPECT_EQ(calls, 16);
  EXPECT_TRUE(bomb.stopped());
}

// Runs each test inside its own empty directory. The current directory belongs to the whole
// process, so TearDown goes back to the old one before dir_ is destroyed and before another test
// starts.
class InScratchDir : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(::getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(old_), 0); }
  support::ScratchDir dir_;
  char old_[4096];
};

// Removed first as stale, or appearing between the removal and the
// writing: a link under the name is never followed nor kept.
TEST_F(InScratchDir, WriteMemberReplacesALinkWithARegularFileAndLeavesItsTarget) {
  for (const bool removed_first : {true, false}) {
    SCOPED_TRACE(removed_first ? "removed first" : "appeared meanwhile");
    support::write_file(dir_ / "secret", "secret");
    ASSERT_EQ(::symlink("secret", "file_id.diz"), 0);
    ASSERT_EQ(::symlink("secret", "FILE_ID.DIZ"), 0);
    std::string error;
    // Without this removal both links are still there when write_member runs, and the directory
    // listing below then requires that it leaves no FILE_ID.DIZ either.
    if (removed_first) {
      ASSERT_TRUE(remove_stale("file_id.diz", error)) << error;
    }
    ASSERT_TRUE(write_member("file_id.diz", "new text", error)) << error;
    struct stat st;
    // lstat looks at the name itself; stat would follow a surviving link and report the regular
    // file "secret".
    ASSERT_EQ(::lstat("file_id.diz", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(support::read_file("file_id.diz"), "new text");
    EXPECT_EQ(support::read_file("secret"), "secret");
    EXPECT_EQ(support::list_dir(dir_.path()), (std::vector<std::string>{"file_id.diz", "secret"}));
    ::unlink("file_id.diz");
  }
}

// A kernel older than 6.10 in a place without /proc can give the unnamed
// file no name: both ways of linking it fail with ENOENT. The member is
// then written through a temporary file beside it, and none is left.
TEST_F(InScratchDir, WriteMemberWithNoWayToLinkAnUnnamedFileUsesATemporaryOne) {
  support::write_file(dir_ / "FILE_ID.DIZ", "old");
  // A seccomp filter cannot be taken off again, so it is installed in a child process and the
  // tests that follow keep their linkat. The child reports through its exit status: 0 for success,
  // 1 for failure, 77 for no filter support.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Loads the system call number and compares it with linkat. On a match it jumps 0 ahead, to
    // the rule that returns ENOENT; otherwise it jumps 1 ahead, to the rule that allows the call.
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof code / sizeof code[0], code};
    // Emulators such as qemu-user refuse filters: nothing to check there.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      ::_exit(77);
    }
    std::string error;
    // The child leaves by _exit whatever the outcome, so it runs no destructors and the scratch
    // directory stays for the parent to inspect.
    const bool ok = remove_stale("file_id.diz", error) && write_member("file_id.diz", "new text", error);
    if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no system call filters here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(support::read_file("file_id.diz"), "new text");
  // The exact listing shows both that the old FILE_ID.DIZ is gone and that no temporary file was
  // left.
  EXPECT_EQ(support::list_dir(dir_.path()), (std::vector<std::string>{"file_id.diz"}));
}

// The folder is empty, so rmdir would succeed on it; it must still be there after both calls fail.
TEST_F(InScratchDir, AFolderInTheWayIsAFailureNotARemoval) {
  ASSERT_EQ(::mkdir("file_id.diz", 0755), 0);
  std::string error;
  EXPECT_FALSE(remove_stale("file_id.diz", error));
  EXPECT_FALSE(write_member("file_id.diz", "x", error));
  EXPECT_EQ(support::list_dir(dir_.path()), (std::vector<std::string>{"file_id.diz"}));
}

// Both ways of finding every spelling of the name: reading a small
// directory, looking each spelling up in a big one.
TEST_F(InScratchDir, RemoveStaleTakesEverySpellingOfTheNameInSmallAndBigDirectories) {
  for (const int others : {3, 3000}) {
    SCOPED_TRACE(others);
    for (int i = 0; i < others; ++i) support::write_file(dir_ / ("ARCHIVE" + std::to_string(i) + ".ZIP"), "");
    support::write_file(dir_ / "secret", "secret");
    for (const char* stale : {"FILE_ID.DIZ", "file_id.diz", "fIlE_iD.dIz"}) support::write_file(dir_ / stale, "old");
    ASSERT_EQ(::symlink("secret", "File_Id.Diz"), 0);
    // A folder under another spelling is left alone and does not make remove_stale fail, unlike a
    // folder under the very name to be written.
    ASSERT_EQ(::mkdir("FILE_id.DIZ", 0755), 0);
    support::write_file(dir_ / "FILE_ID.DIZ.BAK", "kept");
    std::string error;
    ASSERT_TRUE(remove_stale("file_id.diz", error)) << error;
    const auto left = support::list_dir(dir_.path());
    for (const char* gone : {"FILE_ID.DIZ", "file_id.diz", "fIlE_iD.dIz", "File_Id.Diz"}) {
      EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
    }
    for (const char* kept : {"FILE_id.DIZ", "FILE_ID.DIZ.BAK", "secret"}) {
      EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
    }
    EXPECT_EQ(support::read_file(dir_ / "secret"), "secret");
    // unlink does not remove directories, so the folder goes first; the loop below then empties
    // the directory for the round with 3000 files.
    ASSERT_EQ(::rmdir("FILE_id.DIZ"), 0);
    for (const auto& f : support::list_dir(dir_.path())) ::unlink((dir_ / f).c_str());
  }
}

TEST(MemberCheck, SaysWhyBytesAreNotTheMember) {
  const std::string bytes = "the member";
  const std::uint32_t crc = 0x8F2A1B5Cu;  // not the CRC of the bytes
  MemberData data;
  data.take(bytes.data(), bytes.size());
  const struct {
    MemberCheck check;
    // "the member" is 10 bytes long, so the second case asks for 11 and the reason must name that
    // size.
    const char* want;  // a part of the reason; "" when the bytes pass
  } kCases[] = {
      {{bytes.size(), data.crc(), std::nullopt}, ""},
      {{bytes.size() + 1, data.crc(), std::nullopt}, "holds 11"},
      {{bytes.size(), crc, std::nullopt}, "CRC error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    const std::string why = verify(data, c.check);
    if (*c.want == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.want), std::string::npos) << why;
    }
  }
  MemberData unused;
  std::string error;
  // prepare_data refuses from the declared values alone, before any byte is read: here there is
  // neither a CRC nor a hash to check against, and below the size is one byte over the read cap.
  EXPECT_FALSE(prepare_data({10, std::nullopt, std::nullopt}, unused, error));
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
  EXPECT_FALSE(prepare_data({kReadCap + 1, crc, std::nullopt}, unused, error));
  EXPECT_NE(error.find("16 MiB"), std::string::npos) << error;
}

// An executable unzip lies in the current directory, in rel and in abs. The entries ".", "rel" and
// the empty one, which also means the current directory, come first in PATH and must be passed
// over for the absolute one.
TEST_F(InScratchDir, FindProgramSkipsRelativePathEntries) {
  ASSERT_EQ(::mkdir("rel", 0755), 0);
  ASSERT_EQ(::mkdir("abs", 0755), 0);
  for (const char* p : {"unzip", "rel/unzip", "abs/unzip"}) {
    support::write_file(dir_ / p, "#!/bin/sh\n");
    ASSERT_EQ(::chmod((dir_ / p).c_str(), 0755), 0);
  }
  // Copied into a string because setenv may invalidate the pointer from getenv. Both lookups are
  // stored and PATH is put back before anything is checked.
  const std::string saved = getenv("PATH") ? getenv("PATH") : "";
  ::setenv("PATH", (std::string(".:rel::") + dir_.path() + "/abs").c_str(), 1);
  const std::string found = find_program("unzip");
  ::setenv("PATH", "rel", 1);
  const std::string none = find_program("unzip");
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(found, dir_ / "abs/unzip");
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace extract
