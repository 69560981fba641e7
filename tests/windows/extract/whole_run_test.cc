// The Windows release as a sysop gets it: the zip unpacked (by the test
// set-up, tests.cmake), its programs started from there under Wine, and a
// whole redirected run of rotulix.exe with the real extractors over an
// area of zip, arj and RAR archives with hostile names, whose listing must
// be byte for byte the one the Linux build wrote for the same area
// (linux_reference.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/windows/wide_text.h"
#include "program_run.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace extract_test {
namespace {

const std::string kUnpacked = ROTULIX_WINDOWS_UNPACKED;
const std::string kReference = ROTULIX_WINDOWS_LINUX_REFERENCE;

TEST(WindowsRelease, TheZipHoldsTheProgramsAndEachStartsFromThere) {
  EXPECT_EQ(support::list_dir(kUnpacked), (std::vector<std::string>{"arj.exe", "listazip.bat", "pkunzip.exe",
                                                                     "rotulix.exe", "rotulix.txt", "unrar.exe"}));
  RunSetting s;
  s.env["PATH"] = system_path();
  const ProgramRun version = run_program(kUnpacked + "/rotulix.exe", {"--version"}, s);
  EXPECT_EQ(version.status, 0u) << version.err;
  EXPECT_NE(version.out.find(ROTULIX_WINDOWS_VERSION), std::string::npos) << version.out;
  for (const char* extractor : {"pkunzip", "unrar", "arj"}) {
    SCOPED_TRACE(extractor);
    const ProgramRun usage = run_program(kUnpacked + "/" + extractor + ".exe", {}, s);
    EXPECT_EQ(usage.status, 2u);
    const std::string want = std::string(extractor) + ": usage: " + extractor + " ";
    EXPECT_EQ(usage.err.substr(0, want.size()), want);
  }
  const std::string manual = support::read_file(kUnpacked + "/rotulix.txt");
  EXPECT_NE(manual.find("COMSPEC"), std::string::npos);
  EXPECT_EQ(manual.find('\n'), manual.find("\r\n") + 1) << "CR LF line ends";
}

TEST(WindowsRelease, AWholeRunListsTheAreaAsTheLinuxBuildDoes) {
  const support::ScratchDir dir;
  std::filesystem::copy(kReference + "/area", dir / "area");
  RunSetting s;
  s.cwd = dir.path();
  s.env["PATH"] = system_path();
  s.input = "area\r";
  const ProgramRun r = run_program(kUnpacked + "/rotulix.exe", {}, s);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0u) << r.out << r.err;
  const std::string want = support::read_file(kReference + "/listabbs.txt");
  ASSERT_NE(want, "");
  EXPECT_EQ(support::read_file(dir / "area/listabbs.txt"), want) << r.out << r.err;
  // Nothing of the run's own is left in the area.
  EXPECT_FALSE(support::exists(dir / "area/file_id.diz"));
  EXPECT_FALSE(support::exists(dir / "area/listazip.dat"));
}

}  // namespace
}  // namespace extract_test
