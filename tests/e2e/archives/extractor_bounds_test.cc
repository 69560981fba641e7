// What a hostile upload or a failing host cannot make the extractor do:
// hang on a packaged reader that stalls or leaves a child behind, hold a
// huge upload in memory, pass a full disk off as a missing member, or put
// the control bytes of an uploader's names on the terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "archive_writers/arj_writer.h"
#include "archive_writers/rar_writer.h"
#include "support/extract_fixtures.h"
#include "support/small_tmpfs.h"
#include "support/test_files.h"

namespace {

using archive_writers::RarMember;
using support::line_count;

// Gone, or a zombie that no one reaps yet: either way it runs no more.
bool has_ended(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const std::string stat = support::exists("/proc/" + std::to_string(pid) + "/stat")
                                 ? support::read_file("/proc/" + std::to_string(pid) + "/stat")
                                 : "";
    const auto paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z')) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class ExtractorBounds : public support::ExtractorFixture {};

// Every hand-off is bounded by wall-clock time as well as processor time
// (here 2 s, the processor time the extractor was given), and its whole
// process group ends with it: a reader that sleeps, or one that exits
// leaving a child holding its output, never holds the run.
TEST_F(ExtractorBounds, AStalledReaderOrOneThatLeavesAChildNeverHoldsTheRun) {
  const std::string desc = "Juego de naves\r\n";
  RarMember m{"FILE_ID.DIZ", desc};
  m.packed = archive_writers::rar20_literals(desc);  // only unar decodes it
  const std::string pid_file = dir_ / "reader.pid";
  support::write_file(dir_ / "desc.txt", desc);
  const struct {
    const char* what;
    std::string body;
    bool gives;  // the member comes out whole
  } kCases[] = {
      {"sleeps", "echo $$ > " + pid_file + "; exec /bin/sleep 600", false},
      {"leaves a child, nothing written", "/bin/sleep 600 & echo $! > " + pid_file + "; exit 1", false},
      {"writes the member, leaves a child", "/bin/sleep 600 & echo $! > " + pid_file + "; /bin/cat " + dir_ / "desc.txt",
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ::unlink(pid_file.c_str());
    support::write_file(in_work("A.RAR"), archive_writers::rar4_archive({m}));
    const std::string bin = stand_in("unar", c.body);
    support::RunOptions o;
    o.cwd = work_;
    o.env = support::env_with_path(bin);
    o.deadline = std::chrono::seconds(30);
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = support::run_program({"/bin/sh", "-c", "ulimit -t 2; exec \"$0\" \"$@\"",
                                         std::string(ROTULIX_TOOL_DIR) + "/unrar", "x", "A.RAR", "file_id.diz"},
                                        o);
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_FALSE(r.timed_out);
    EXPECT_LT(took, std::chrono::seconds(10));
    if (c.gives) {
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(support::read_file(in_work("file_id.diz")), desc);
    } else {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(line_count(r.err), 1) << r.err;
      EXPECT_NE(r.err.find("unar could not extract it"), std::string::npos) << r.err;
      EXPECT_EQ(work_files(), std::vector<std::string>{"A.RAR"});
    }
    ASSERT_TRUE(support::exists(pid_file)) << "the stand-in unar never started";
    const pid_t left = std::stoi(support::read_file(pid_file));
    if (!has_ended(left)) {
      ::kill(left, SIGKILL);
      ADD_FAILURE() << "the reader's sleep was still running";
    }
    ::unlink(in_work("file_id.diz").c_str());
  }
}

// A self-extractor of 1 GiB (its program, the archive, then zeros, as a
// sparse file): the extractor and its readers hold a bounded amount of it,
// the reader's copy of the archive included.
TEST_F(ExtractorBounds, AHugeSelfExtractorIsNeverHeldInMemory) {
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 30;
  constexpr long kBound = 64L << 20;
  const std::string desc = "Juego de naves\r\n";
  std::string filler(3 << 20, '\0');
  for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>(i * 7919 >> 5);
  RarMember packed{"FILE_ID.DIZ", desc};
  packed.packed = archive_writers::rar20_literals(desc);  // only unar decodes it
  // Our own ARJ decoder reads the member from the file; the stand-in arj is
  // handed one whose CRC is wrong, which our decoder's bytes cannot pass.
  archive_writers::ArjMember bad_desc{"FILE_ID.DIZ", desc};
  bad_desc.bad_crc = true;
  const std::string rar = archive_writers::rar4_archive({{"GAME.EXE", filler}, packed, {"MORE.EXE", filler}});
  const struct {
    const char* archive;
    std::vector<std::string> words;
    const char* reader;
    std::string bytes;
    std::string handed_off;  // the archive the stand-in reader is given
  } kCases[] = {
      {"HUGE.ARJ", {"arj", "e", "HUGE.ARJ", "file_id.diz"}, "arj",
       archive_writers::arj_archive({{"GAME.EXE", filler}, {"FILE_ID.DIZ", desc}, {"MORE.EXE", filler}}),
       archive_writers::arj_archive({{"GAME.EXE", filler}, bad_desc, {"MORE.EXE", filler}})},
      {"HUGE.RAR", {"unrar", "x", "HUGE.RAR", "file_id.diz"}, "unar", rar, rar},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.archive);
    const std::string path = in_work(c.archive);
    support::write_file(path, support::dos_program(4096, "") + c.bytes);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kHuge)), 0);
    // The first reader gives the member.
    const auto r = run(c.words);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(support::read_file(in_work("file_id.diz")), desc);
    ::unlink(in_work("file_id.diz").c_str());
    // A stand-in reader sees what it is given (the memory its copy of the
    // archive takes, whatever its apparent size) and the extractor's peak
    // resident memory so far, past its walk and the copy.
    support::write_file(path, support::dos_program(4096, "") + c.handed_off);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kHuge)), 0);
    const std::string seen = dir_ / "seen.txt", status = dir_ / "status.txt";
    const std::string bin = stand_in(c.reader, "/usr/bin/stat -L -c '%b %B' /dev/fd/4 > " + seen +
                                                   "; /bin/cat /proc/$PPID/status > " + status + "; exit 1");
    EXPECT_EQ(run(c.words, bin).exit_status, 1);
    long blocks = 0, block_size = 0;
    std::istringstream(support::read_file(seen)) >> blocks >> block_size;
    EXPECT_GT(blocks, 0);
    const std::string st = support::read_file(status);
    const auto hwm_at = st.find("VmHWM:");
    ASSERT_NE(hwm_at, std::string::npos) << st;
    long hwm_kib = 0;
    std::istringstream(st.substr(hwm_at + 6)) >> hwm_kib;
    EXPECT_GT(hwm_kib, 0);
    EXPECT_LT(blocks * block_size + hwm_kib * 1024, kBound)
        << "the reader's copy holds " << blocks * block_size << " bytes, the extractor " << hwm_kib << " KiB";
    RecordProperty(std::string("extractor_peak_kib_") + c.reader, static_cast<int>(hwm_kib));
    RecordProperty(std::string("copy_bytes_") + c.reader, static_cast<int>(blocks * block_size));
    ::unlink(path.c_str());
  }
}

// A description the host cannot take (no space, a read-only file system)
// is a failure of the host, not a missing member: exit status 3, one line
// saying why, and nothing left behind. A size limit of the sysop's stays an
// ordinary failure (status 1).
TEST_F(ExtractorBounds, AWriteTheHostRefusesEndsWithStatusThree) {
  const std::string desc(600000, 'd');
  support::write_file(dir_ / "A.RAR", archive_writers::rar4_archive({{"FILE_ID.DIZ", desc}}));
  const struct {
    const char* what;
    bool read_only;
    const char* reason;
  } kCases[] = {{"160 KiB free", false, "No space left on device"}, {"read-only", true, "Read-only file system"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string area = dir_ / "small";
    support::SmallTmpfs small(area, 160 * 1024, c.read_only);
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << small.error();
    support::RunOptions o;
    o.cwd = area;
    o.env = support::env_with_path(support::kSystemPath);
    const auto r = support::run_program({std::string(ROTULIX_TOOL_DIR) + "/unrar", "x", dir_ / "A.RAR", "file_id.diz"}, o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 3) << r.err;
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(support::list_dir(area), std::vector<std::string>{});
  }
}

// Every byte below 0x20, and 0x7F, of a name in a message (the archive's,
// the member's asked for, one the archive holds) shows as \x and two hex
// digits, so that ESC ] 2 ; ... BEL cannot set the terminal's title.
TEST_F(ExtractorBounds, ControlBytesOfNamesInMessagesAreShownEscaped) {
  const std::string title = "\x1b]2;owned\x07";
  const std::string none = archive_writers::rar4_archive({{"README.TXT", "r"}});
  const std::string copy =
      archive_writers::rar5_archive({{"FILE_ID.DIZ", "GONE" + title + ".DIZ", RarMember::Kind::kFileCopy}});
  const struct {
    std::string archive;
    std::string bytes;
    std::string wanted;
    std::string want;  // the line on standard error
  } kCases[] = {
      {"A" + title + ".RAR", none, "file_id.diz", "unrar: A\\x1b]2;owned\\x07.RAR: file_id.diz: no such member\n"},
      {"A.RAR", none, "fi\x7f\x1bl\te", "unrar: A.RAR: fi\\x7f\\x1bl\\x09e: no such member\n"},
      {"A.RAR", copy, "file_id.diz",
       "unrar: A.RAR: file_id.diz: the member is a reference to 'GONE\\x1b]2;owned\\x07.DIZ', which the archive "
       "does not hold as a file\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.want));
    support::write_file(in_work(c.archive), c.bytes);
    const auto r = run({"unrar", "x", c.archive, c.wanted});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.want);
    ::unlink(in_work(c.archive).c_str());
  }
}

}  // namespace
