// Hostile archives for the extractor, beyond the damaged and linking ones
// its own tests cover: member names of 10,000 bytes, descriptions nested in
// or holding archives, headers that lie about sizes, ARJ archives whose
// headers go on and on. Each must end soon; what it leaves is the right
// description, or nothing at all; never more than the 1 MiB cap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "archive_writers/arj_writer.h"
#include "archive_writers/little_endian.h"
#include "support/private_tree.h"
#include "archive_writers/rar_writer.h"
#include "support/tool_run.h"
#include "archive_writers/zip_writer.h"

namespace {

using archive_writers::ArjMember;
using archive_writers::crc_of;
using archive_writers::put16;
using archive_writers::put32;
using archive_writers::RarMember;
using archive_writers::ZipMember;

constexpr std::size_t kCap = 1 << 20;

// An ARJ archive laid out by hand: the main header, then `body`, then the
// end marker.
std::string arj_with(const std::string& body) {
  const std::string whole = archive_writers::arj_archive({});
  return whole.substr(0, whole.size() - 4) + body + std::string("\x60\xEA\0\0", 4);
}

// A local header block whose basic header is followed by `extended`
// extended headers of a few bytes each (every one with its true CRC).
std::string arj_entry_with_extended(const ArjMember& m, int extended) {
  std::string block = archive_writers::arj_block(archive_writers::arj_local_header_bytes(m, static_cast<std::uint32_t>(m.data.size())));
  block.resize(block.size() - 2);  // drop the empty extended header
  for (int i = 0; i < extended; ++i) {
    const std::string ext = "ext" + std::to_string(i);
    put16(block, static_cast<unsigned>(ext.size()));
    block += ext;
    put32(block, crc_of(ext));
  }
  put16(block, 0);
  return block + m.data;
}

class HostileArchive : public testing::Test {
 protected:
  struct Outcome {
    support::RunResult run;
    bool left = false;      // a file_id.diz is there afterwards
    std::string left_bytes;
    std::vector<std::string> files;  // the work directory afterwards
  };

  Outcome extract(const std::string& program, const std::string& archive_name, const std::string& bytes) {
    support::write_file(dir_ / archive_name, bytes);
    std::vector<std::string> words{std::string(ROTULIX_TOOL_DIR) + "/" + program};
    if (program == "unrar") words.push_back("x");
    if (program == "arj") words.push_back("e");
    words.push_back(archive_name);
    words.push_back("file_id.diz");
    support::RunOptions o;
    o.cwd = dir_.path();
    o.env = support::env_with_path("/usr/bin:/bin");
    Outcome out;
    out.run = support::run_program(words, o);
    out.left = support::exists(dir_ / "file_id.diz");
    if (out.left) out.left_bytes = support::read_file(dir_ / "file_id.diz");
    out.files = support::list_dir(dir_.path());
    ::unlink((dir_ / "file_id.diz").c_str());
    ::unlink((dir_ / archive_name).c_str());
    return out;
  }

  support::ScratchDir dir_;
};

TEST_F(HostileArchive, HugeNamesAndNestedArchivesStillGiveTheDescription) {
  const std::string long_name(10000, 'n');
  const std::string long_folder = std::string(9988, 'd') + "/FILE_ID.DIZ";  // 10,000 bytes
  const std::string desc = "The description\r\n";
  // 64 MiB of zeros: about 420 KiB of archive, under the cap.
  const std::string inner = archive_writers::zip_archive({archive_writers::zero_bomb("FILE_ID.DIZ", 64u << 20)});
  const struct {
    const char* what;
    const char* program;
    const char* archive;
    std::string bytes;
    std::optional<std::string> want;  // nullopt: refused with one line, nothing left
  } kCases[] = {
      {"zip, a member named with 10,000 bytes first", "pkunzip", "A.ZIP",
       archive_writers::zip_archive({{long_name, "other"}, {"FILE_ID.DIZ", desc}}), desc},
      {"zip, the description in a folder path of 10,000 bytes", "pkunzip", "A.ZIP",
       archive_writers::zip_archive({{long_folder, desc}}), desc},
      // RAR 5 allows names of at most 2,048 bytes: such an archive is damaged.
      {"rar5, a member named with 10,000 bytes first", "unrar", "A.RAR",
       archive_writers::rar5_archive({{long_name, "other"}, {"FILE_ID.DIZ", desc}}), std::nullopt},
      {"rar4, a member named with 10,000 bytes first", "unrar", "A.RAR",
       archive_writers::rar4_archive({{long_name, "other"}, {"FILE_ID.DIZ", desc}}), desc},
      {"rar5, the description in a folder path of 10,000 bytes", "unrar", "A.RAR",
       archive_writers::rar5_archive({{long_folder, desc}}), std::nullopt},
      {"rar4, the description in a folder path of 10,000 bytes", "unrar", "A.RAR",
       archive_writers::rar4_archive({{long_folder, desc}}), desc},
      {"zip whose description is itself a zip bomb: its bytes, not unpacked", "pkunzip", "A.ZIP",
       archive_writers::zip_archive({{"FILE_ID.DIZ", inner, ZipMember::Method::kDeflate}}), inner},
      {"zip inside a zip: only the outer description counts", "pkunzip", "A.ZIP",
       archive_writers::zip_archive({{"INNER.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", "inner\r\n"}})},
                             {"FILE_ID.DIZ", desc}}),
       desc},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome o = extract(c.program, c.archive, c.bytes);
    ASSERT_FALSE(o.run.timed_out);
    if (!c.want) {
      EXPECT_EQ(o.run.exit_status, 1);
      EXPECT_EQ(std::count(o.run.err.begin(), o.run.err.end(), '\n'), 1) << o.run.err;
      EXPECT_EQ(o.files, std::vector<std::string>{c.archive});
      continue;
    }
    EXPECT_EQ(o.run.exit_status, 0) << o.run.err;
    EXPECT_TRUE(o.left && o.left_bytes == *c.want) << o.left_bytes.size() << " bytes";
    EXPECT_EQ(o.files, (std::vector<std::string>{c.archive, "file_id.diz"}));
  }
}

TEST_F(HostileArchive, LyingOrEndlessHeadersEndSoonLeavingAtMostASoundFile) {
  const std::string desc = "The description\r\n";
  ZipMember says_huge{"FILE_ID.DIZ", ""};
  says_huge.raw = desc;
  says_huge.size = 0xFFFFFFF0u;
  says_huge.crc = crc_of(desc);
  ZipMember says_empty{"FILE_ID.DIZ", ""};
  says_empty.raw = std::string(100, 'x');
  says_empty.size = 0;
  says_empty.crc = 0;
  ZipMember bomb_says_small = archive_writers::zero_bomb("FILE_ID.DIZ", 0xF0000000u);
  bomb_says_small.size = 10;
  const ArjMember arj_desc{"FILE_ID.DIZ", desc};
  std::string repeated;
  for (int i = 0; i < 30000; ++i) repeated += archive_writers::arj_block(archive_writers::arj_local_header_bytes({"README", ""}, 0));

  const struct {
    const char* what;
    const char* program;
    const char* archive;
    std::string bytes;
  } kCases[] = {
      {"zip stored, says 4 GiB, holds 17 bytes", "pkunzip", "A.ZIP", archive_writers::zip_archive({says_huge})},
      {"zip stored, says 0 bytes, holds 100", "pkunzip", "A.ZIP", archive_writers::zip_archive({says_empty})},
      {"zip deflated, says 10 bytes, inflates to 3.75 GiB", "pkunzip", "A.ZIP",
       archive_writers::zip_archive({bomb_says_small})},
      {"arj, packed size past the end of the file", "arj", "A.ARJ",
       arj_with(archive_writers::arj_block(archive_writers::arj_local_header_bytes(arj_desc, 0x7FFFFFF0u)) + desc)},
      {"arj, packed size shorter than its data", "arj", "A.ARJ",
       arj_with(archive_writers::arj_block(archive_writers::arj_local_header_bytes(arj_desc, 3)) + desc)},
      {"arj, 30,000 headers one after the other, none the description", "arj", "A.ARJ", arj_with(repeated)},
      {"arj, the description behind 20,000 extended headers", "arj", "A.ARJ",
       arj_with(arj_entry_with_extended(arj_desc, 20000))},
      {"arj, a header that says it is the main header again, over and over", "arj", "A.ARJ",
       [] {
         std::string main = archive_writers::arj_archive({});
         main.resize(main.size() - 4);
         std::string out;
         for (int i = 0; i < 20000; ++i) out += main;
         return out;
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = extract(c.program, c.archive, c.bytes);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(o.run.timed_out) << "no end within the deadline";
    RecordProperty(c.what, "exit " + std::to_string(o.run.exit_status) + ", " +
                               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                               " ms");
    EXPECT_TRUE(o.run.exit_status == 0 || o.run.exit_status == 1) << o.run.exit_status << " " << o.run.err;
    if (o.run.exit_status == 0) {
      EXPECT_TRUE(o.left) << "success leaves the description";
      EXPECT_LE(o.left_bytes.size(), kCap);
    } else {
      EXPECT_FALSE(o.left) << "a failure leaves no description";
      EXPECT_FALSE(o.run.err.empty()) << "and says why";
    }
    EXPECT_LE(o.files.size(), 2u) << "nothing else is written";
  }
}

// The bomb through a whole run of the built program with its own list
// command and extractors: little time, one listing line (the bomb is
// refused: it inflates past what is ever read), no file left over.
TEST(HostileArchiveRun, ZipBombGivesOneLineAndLeavesNothing) {
  support::ScratchDir dir;
  const std::string arcs = dir / "arcs";
  ASSERT_EQ(::mkdir(arcs.c_str(), 0755), 0);
  support::write_file(arcs + "/BOMB.ZIP", archive_writers::zip_archive({archive_writers::zero_bomb("FILE_ID.DIZ", 0xF0000000u)}));
  support::write_file(arcs + "/GOOD.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", "Good one\r\n"}}));
  support::RunOptions o;
  o.cwd = dir.path();
  o.env = support::env_with_path("/usr/bin:/bin");
  o.input = arcs + "\r";
  o.deadline = std::chrono::seconds(60);
  const support::RunResult r = support::run_program({support::built_rotulix()}, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  // Past the read limit nothing can be checked, so nothing is written.
  EXPECT_EQ(support::read_file(arcs + "/listabbs.txt"), "BOMB.ZIP Sin descripci\xA2n\r\nGOOD.ZIP Good one \r\n");
  EXPECT_EQ(support::list_dir(arcs), (std::vector<std::string>{"BOMB.ZIP", "GOOD.ZIP", "listabbs.txt"}));
}

}  // namespace
