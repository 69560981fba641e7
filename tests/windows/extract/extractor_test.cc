// The extractors of the Windows release (pkunzip.exe, unrar.exe, arj.exe)
// run as Rotulix runs them: in the archive's folder, the member's name
// asked for, under Wine. The archives are the ones Debian's zip makes and
// the ones our archive writers make, under names that cmd.exe or the
// conversion of wide names could garble.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_writers/rar_writer.h"
#include "archive_writers/zip_writer.h"
#include "host/windows/wide_text.h"
#include "program_run.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

#ifndef ROTULIX_WINDOWS_EXTRACTORS
#error "ROTULIX_WINDOWS_EXTRACTORS must name the folder of pkunzip.exe, unrar.exe and arj.exe"
#endif

namespace extract_test {
namespace {

using archive_writers::RarMember;
using archive_writers::ZipMember;
using host::windows::to_utf8;
using host::windows::to_wide;

const std::string kExtractors = ROTULIX_WINDOWS_EXTRACTORS;
const std::string kDiz = "\xC9\xCD\xBB Juego de naves \xBA\r\nPara dos jugadores.\r\n";

// Files under their wide names, which the test support's narrow calls
// would turn into the ANSI code page.
void put(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(to_wide(path)), std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(to_wide(dir)))) {
    out.push_back(to_utf8(e.path().filename().wstring()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

ProgramRun extract(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  RunSetting s;
  s.cwd = cwd;
  s.env["PATH"] = system_path();
  return run_program(kExtractors + "/" + program, args, s);
}

std::string rar29(const std::string& name, const std::string& data) {
  RarMember m{name, data};
  m.packed = archive_writers::rar29_literals(data);
  m.unpack_version = 29;
  return archive_writers::rar4_archive({{"LEEME.TXT", "hola\r\n"}, m});
}

std::string rar20(const std::string& name, const std::string& data) {
  RarMember m{name, data};
  m.packed = archive_writers::rar20_literals(data);
  return archive_writers::rar4_archive({m});
}

// Each method the program decodes itself, each under a hostile name:
// the member lands whole, and nothing else is left in the folder.
TEST(WindowsExtractor, ReadsEachFormatUnderAnyNameTheHostPasses) {
  const std::string deflate_fixture = support::read_file(std::string(ROTULIX_WINDOWS_FIXTURES) + "/deflate.zip");
  const std::string bzip2_fixture = support::read_file(std::string(ROTULIX_WINDOWS_FIXTURES) + "/bzip2.zip");
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "Juego de naves para dos jugadores\r\n";
  const struct {
    const char* what;
    std::string program;
    std::string archive;
    std::string bytes;
    std::string want;
  } kCases[] = {
      {"zip, deflate (zip)", "pkunzip.exe", "Canon & Cia.zip", deflate_fixture, lines},
      {"zip, bzip2 (zip -Z bzip2)", "pkunzip.exe", "50%off!.zip", bzip2_fixture, lines},
      {"zip, stored", "pkunzip.exe", "a^b;(c).ZIP",
       archive_writers::zip_archive({{"FOLDER/file_id.diz", "no"}, {"FILE_ID.DIZ", kDiz}}), kDiz},
      {"zip, deflate, in a folder", "pkunzip.exe", "Ca\xC3\xB1\xC3\xB3n \xE2\x95\x94.zip",
       archive_writers::zip_archive({{"DOCS/File_Id.Diz", kDiz, ZipMember::Method::kDeflate}}), kDiz},
      {"RAR 4, compressed (2.9)", "unrar.exe", "x & y %PATH%.rar", rar29("FILE_ID.DIZ", kDiz), kDiz},
      {"RAR 4, stored", "unrar.exe", "plain.rar", archive_writers::rar4_archive({{"file_id.diz", kDiz}}), kDiz},
      {"RAR 5, BLAKE2sp", "unrar.exe", "!bang! ^caret^.rar",
       archive_writers::rar5_archive(
           {{"FILE_ID.DIZ", kDiz, RarMember::Kind::kFile, false, std::nullopt, 20, false, false, false, false,
             std::nullopt, std::nullopt, RarMember::Check::kBlake2sp}}),
       kDiz},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const support::ScratchDir dir;
    put(dir / c.archive, c.bytes);
    const std::vector<std::string> args =
        c.program == "pkunzip.exe" ? std::vector<std::string>{c.archive, "file_id.diz"}
                                   : std::vector<std::string>{"x", c.archive, "file_id.diz"};
    const ProgramRun r = extract(c.program, args, dir.path());
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(support::read_file(dir / "file_id.diz"), c.want);
    std::vector<std::string> want_names{c.archive, "file_id.diz"};
    std::sort(want_names.begin(), want_names.end());
    EXPECT_EQ(names_in(dir.path()), want_names);
  }
}

// A damaged member, a missing member, an archive that is not there or is
// no file, or of another kind: status 1, one line, and no description
// left, an old one in another case removed first.
TEST(WindowsExtractor, FailuresLeaveNoDescriptionBehind) {
  const struct {
    const char* what;
    std::string program;
    std::string bytes;  // empty: no archive; "/": a folder under its name
    std::string reason;
  } kCases[] = {
      {"zip, a wrong CRC", "pkunzip.exe", archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz, ZipMember::Method::kStore,
                                                                         false, true}}),
       "ZIP bad CRC"},
      {"RAR 5 cut short", "unrar.exe", archive_writers::rar5_archive({{"FILE_ID.DIZ", kDiz}}).substr(0, 40), "truncated"},
      {"RAR 2.0, for a reader that is not there", "unrar.exe", rar20("FILE_ID.DIZ", kDiz),
       "RAR 2.0 compression needs unar, which is not on PATH"},
      {"zip, implode, for readers that are not there", "pkunzip.exe",
       archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz, ZipMember::Method::kImplode}}),
       "zip method implode needs unzip or 7z, and neither is on PATH"},
      {"no such member", "pkunzip.exe", archive_writers::zip_archive({{"README.TXT", "r"}}), "no such member"},
      {"no archive", "pkunzip.exe", "", "No such file or directory"},
      {"a folder", "unrar.exe", "/", "not a regular file"},
      {"another kind", "arj.exe", archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz}}),
       "not an ARJ archive: it is a zip archive"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const support::ScratchDir dir;
    if (c.bytes == "/") {
      ASSERT_TRUE(CreateDirectoryW(to_wide(dir / "A.ARC").c_str(), nullptr));
    } else if (!c.bytes.empty()) {
      support::write_file(dir / "A.ARC", c.bytes);
    }
    support::write_file(dir / "FILE_ID.DIZ", "stale");
    const std::vector<std::string> args = c.program == "pkunzip.exe"
                                              ? std::vector<std::string>{"A.ARC", "file_id.diz"}
                                              : std::vector<std::string>{"e", "A.ARC", "file_id.diz"};
    const ProgramRun r = extract(c.program, args, dir.path());
    EXPECT_EQ(r.status, 1u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\r\n"), r.err.size() - 2) << "one line: " << r.err;
    EXPECT_FALSE(support::exists(dir / "file_id.diz"));
  }
}

// What Windows keeps from being written is the host's refusal, status 3:
// a read-only description (kept as it is), a folder under the name. No
// temporary file is left.
TEST(WindowsExtractor, ADescriptionTheHostRefusesEndsWithStatusThree) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder named FILE_ID.DIZ" : "a read-only file_id.diz");
    const support::ScratchDir dir;
    support::write_file(dir / "A.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz}}));
    const std::string in_the_way = dir / (folder ? "FILE_ID.DIZ" : "file_id.diz");
    if (folder) {
      ASSERT_TRUE(CreateDirectoryW(to_wide(in_the_way).c_str(), nullptr));
    } else {
      support::write_file(in_the_way, "kept");
      ASSERT_TRUE(SetFileAttributesW(to_wide(in_the_way).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    const ProgramRun r = extract("pkunzip.exe", {"A.ZIP", "file_id.diz"}, dir.path());
    EXPECT_EQ(r.status, 3u) << r.err;
    EXPECT_NE(r.err.find(folder ? "a directory named file_id.diz is in the way" : "it is read-only"), std::string::npos)
        << r.err;
    EXPECT_EQ(support::list_dir(dir.path()),
              (std::vector<std::string>{"A.ZIP", folder ? "FILE_ID.DIZ" : "file_id.diz"}));
    if (!folder) {
      EXPECT_EQ(support::read_file(in_the_way), "kept");
      SetFileAttributesW(to_wide(in_the_way).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

// A name that is plain on Linux but not here is a wrong call: nothing is
// removed nor written, wherever it points. The program answers to its own
// file's name in any case, and to no other.
TEST(WindowsExtractor, NamesThatReachOutsideTheFolderAreWrongCalls) {
  const support::ScratchDir dir;
  support::write_file(dir / "A.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz}}));
  ASSERT_TRUE(CreateDirectoryW(to_wide(dir / "sub").c_str(), nullptr));
  support::write_file(dir / "outside", "kept");
  for (const std::string name : {"..\\outside", "C:outside", "outside:stream", "NUL", "con.txt", "lpt1", "outside."}) {
    SCOPED_TRACE(name);
    const ProgramRun r = extract("pkunzip.exe", {"..\\A.ZIP", name}, dir / "sub");
    EXPECT_EQ(r.status, 2u) << r.err;
    EXPECT_EQ(r.err, "pkunzip: '" + name + "': a member is written under a plain file name, without a path\r\n");
    EXPECT_EQ(support::read_file(dir / "outside"), "kept");
  }
  EXPECT_EQ(support::list_dir(dir / "sub"), std::vector<std::string>{});

  for (const char* copy : {"UnRar.EXE", "lister.exe"}) {
    SCOPED_TRACE(copy);
    ASSERT_TRUE(CopyFileW(to_wide(kExtractors + "/unrar.exe").c_str(), to_wide(dir / copy).c_str(), FALSE));
    support::write_file(dir / "A.RAR", archive_writers::rar4_archive({{"FILE_ID.DIZ", kDiz}}));
    RunSetting s;
    s.cwd = dir.path();
    const ProgramRun r = run_program(dir / copy, {"x", "A.RAR", "file_id.diz"}, s);
    if (std::string(copy) == "lister.exe") {
      EXPECT_EQ(r.status, 2u);
      EXPECT_EQ(r.err, "lister: started as 'lister': answers only to pkunzip, unrar and arj\r\n");
    } else {
      EXPECT_EQ(r.status, 0u) << r.err;
      EXPECT_EQ(support::read_file(dir / "file_id.diz"), kDiz);
    }
    DeleteFileW(to_wide(dir / "file_id.diz").c_str());
  }
}

}  // namespace
}  // namespace extract_test
