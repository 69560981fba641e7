// The hand-offs of the Windows extractor to packaged readers, with a
// stand-in reader (tests/windows/extract/programs/stand_in_reader.cc)
// copied under the readers' Windows names into a folder on PATH. ARJ is
// always handed off, so an ARJ archive shows each path.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "archive_writers/arj_writer.h"
#include "host/windows/wide_text.h"
#include "program_run.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace extract_test {
namespace {

using host::windows::to_wide;

const std::string kExtractors = ROTULIX_WINDOWS_EXTRACTORS;
const std::string kDiz = "Utilidades BBS\r\nCompresor y lector.\r\n";

class WindowsHandoff : public ::testing::Test {
 protected:
  WindowsHandoff() {
    // Under a method number our own decoder does not take: the reader is asked.
    archive_ = archive_writers::arj_archive({{.name = "UTILES.COM", .data = "programa"},
                                             {.name = "FILE_ID.DIZ", .data = kDiz, .method = 7}});
    support::write_file(area_ / "Utiles & 50%.arj", archive_);
    support::write_file(dir_ / "member", kDiz);
  }
  // The stand-in under `name` in the folder on PATH.
  void install(const std::string& name) {
    ASSERT_TRUE(CopyFileW(to_wide(ROTULIX_STAND_IN_READER).c_str(), to_wide(bin_ / name).c_str(), FALSE));
  }
  ProgramRun run(const std::string& path_first = "") {
    RunSetting s;
    s.cwd = area_.path();
    s.env["PATH"] = (path_first.empty() ? "" : path_first + ";") + bin_.path() + ";" + system_path();
    s.env["STAND_IN_READER_RECORD"] = dir_ / "record";
    s.env["STAND_IN_READER_COPY"] = dir_ / "copy";
    s.env["STAND_IN_READER_OUTPUT"] = dir_ / "member";
    s.env["STAND_IN_READER_LEAVE"] = leave_;
    return run_program(kExtractors + "/arj.exe", {"e", "Utiles & 50%.arj", "file_id.diz"}, s);
  }
  std::vector<std::string> records() {
    std::vector<std::string> out;
    std::string line;
    for (const char c : support::read_file(dir_ / "record")) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c == '\0' ? ' ' : c;
      }
    }
    return out;
  }
  support::ScratchDir dir_, bin_, area_;
  std::string archive_;
  std::optional<std::string> leave_;
};

// Found on PATH under each Windows name, the reader reads the very archive
// by its full name and its output is the member once it passes the
// archive's own CRC; arj32 writes through the pipe its -jw names.
TEST_F(WindowsHandoff, ArjGoesToTheReaderOnPathAndItsOutputIsChecked) {
  const struct {
    const char* reader;
    std::string output;
    DWORD status;
    std::string reason;
  } kCases[] = {
      {"7z.exe", kDiz, 0, ""},
      {"arj32.exe", kDiz, 0, ""},
      {"ARJ.EXE", kDiz, 0, ""},
      {"7z.exe", "Otra cosa\r\n", 1, "ARJ: 7z could not extract it: "},
      {"7z.bat", kDiz, 1, "ARJ needs arj32 or 7z, and neither is on PATH"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reader);
    support::remove_tree(bin_.path());
    CreateDirectoryW(to_wide(bin_.path()).c_str(), nullptr);
    DeleteFileW(to_wide(dir_ / "record").c_str());
    DeleteFileW(to_wide(dir_ / "copy").c_str());
    install(c.reader);
    support::write_file(dir_ / "member", c.output);
    const ProgramRun r = run();
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(support::read_file(area_ / "file_id.diz"), kDiz);
      EXPECT_EQ(support::read_file(dir_ / "copy"), archive_);
      EXPECT_EQ(records().size(), 1u);
    } else {
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
      EXPECT_FALSE(support::exists(area_ / "file_id.diz"));
    }
    DeleteFileW(to_wide(area_ / "file_id.diz").c_str());
    EXPECT_EQ(support::list_dir(area_.path()), std::vector<std::string>{"Utiles & 50%.arj"}) << "a file left behind";
  }
}

// Behind a self-extractor's program the reader gets a copy of the archive
// from its signature to the member, the data of the members before it left
// as zeros: a temporary file, readable by its name while the reader runs
// and gone afterwards.
TEST_F(WindowsHandoff, BehindASelfExtractorTheReaderGetsACopyThatGoesAfterwards) {
  install("7z.exe");
  // A DOS program of one 512-byte page, the archive right after it.
  std::string program(512, '\0');
  program.replace(0, 5, std::string("MZ\0\0\x01", 5));
  support::write_file(area_ / "Utiles & 50%.arj", program + archive_);
  std::string want = archive_;
  want.replace(want.find("programa"), 8, std::string(8, '\0'));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const auto copies = [&] {
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW((std::wstring(temp) + L"rtx*.tmp").c_str(), &found);
    int n = 0;
    for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileW(h, &found) != 0) ++n;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    return n;
  };
  const int before = copies();
  const ProgramRun r = run();
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(support::read_file(area_ / "file_id.diz"), kDiz);
  EXPECT_EQ(support::read_file(dir_ / "copy"), want);
  EXPECT_EQ(copies(), before);
}

// Our own folder first on PATH, as Rotulix puts it: its arj.exe is this
// very program, never the reader.
TEST_F(WindowsHandoff, OurOwnFolderIsNeverTakenForTheReader) {
  std::string own = kExtractors;
  for (char& c : own) c = c == '/' ? '\\' : c;
  const ProgramRun r = run(own);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "arj: Utiles & 50%.arj: file_id.diz: ARJ needs arj32 or 7z, and neither is on PATH\r\n");
}

// A reader that leaves a child holding its output behind is not waited
// for: the call ends when the reader does, and the child is ended with
// the reader's job.
TEST_F(WindowsHandoff, AChildTheReaderLeavesBehindIsEndedWithIt) {
  install("7z.exe");
  leave_ = dir_ / "left";
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun r = run();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(support::read_file(area_ / "file_id.diz"), kDiz);
  EXPECT_LT(took, std::chrono::seconds(3));
  Sleep(4000);
  EXPECT_FALSE(support::exists(dir_ / "left")) << "the child outlived the reader";
}

}  // namespace
}  // namespace extract_test
