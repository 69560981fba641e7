// Whole runs of rotulix.exe with redirected standard streams, in an area of
// archives with hostile names: listazip.bat lists them through cmd.exe,
// each extractor (a stand-in that records its arguments) gets its archive's
// name unchanged, whether through cmd.exe /C or started directly, and the
// listing holds the lines the Linux build writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/windows/wide_text.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

#ifndef ROTULIX_WINDOWS_INSTALL
#error "ROTULIX_WINDOWS_INSTALL must name the test install directory"
#endif

namespace {

using host::windows::to_wide;

struct RunResult {
  DWORD status = 0;
  std::string output;
};

// Starts rotulix.exe in dir (or in cwd) with input as its standard input
// and a file of dir as its standard output, the stand-ins' record named in
// its environment.
RunResult run_rotulix(const std::string& dir, const std::string& input, const std::string& record,
                      const std::string& cwd = "") {
  support::write_file(dir + "/stdin.bin", input);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in = CreateFileW(to_wide(dir + "/stdin.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  const HANDLE out = CreateFileW(to_wide(dir + "/stdout.bin").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, 0, nullptr);
  SetEnvironmentVariableW(L"STAND_IN_RECORD", to_wide(record).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  std::wstring program = to_wide(std::string(ROTULIX_WINDOWS_INSTALL) + "/rotulix.exe");
  std::wstring line = L"rotulix.exe";
  RunResult run;
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      to_wide(cwd.empty() ? dir : cwd).c_str(), &startup, &process);
  CloseHandle(in);
  CloseHandle(out);
  if (started == 0) {
    ADD_FAILURE() << "rotulix.exe did not start: " << GetLastError();
    return run;
  }
  WaitForSingleObject(process.hProcess, 60'000);
  GetExitCodeProcess(process.hProcess, &run.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.output = support::read_file(dir + "/stdout.bin");
  return run;
}

// The stand-ins' record: one vector of arguments per start.
std::vector<std::vector<std::string>> starts(const std::string& record) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> args;
  std::string arg;
  for (const char c : support::read_file(record)) {
    if (c == '\n') {
      out.push_back(args);
      args.clear();
    } else if (c == '\0') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  return out;
}

TEST(WindowsRedirectedRun, HostileNamesReachTheExtractorsAndTheListing) {
  const support::ScratchDir dir;
  const std::string area = dir.path() + "/area";
  ASSERT_TRUE(CreateDirectoryW(to_wide(area).c_str(), nullptr));
  // In the order of dir /o:n, which listazip.bat keeps.
  const std::vector<std::string> names = {
      "(par).zip", "50%off.rar", "a^b.arj", "bang!.zip", "Canon & Cia.zip", "GAME.ZIP", "semi;colon.rar",
      "SINDESC.ZIP", "tools.ARJ",
  };
  for (const std::string& name : names) support::write_file(area + "/" + name, "not read by the stand-ins");
  support::write_file(area + "/notes.txt", "no archive");
  support::write_file(area + "/big.zipx", "no archive either");

  const std::string record = dir.path() + "/record.bin";
  const RunResult run = run_rotulix(dir.path(), "area\r", record);
  EXPECT_EQ(run.status, 0u) << run.output;

  // As on Linux: the description's lines joined by blanks, one after the
  // last; no description is " Sin descripción".
  std::string want;
  for (const std::string& name : names) {
    want += name + (name == "SINDESC.ZIP" ? " Sin descripci\xA2n" : " Descripcion de " + name + " ") + "\r\n";
  }
  EXPECT_EQ(support::read_file(area + "/listabbs.txt"), want) << run.output;

  std::vector<std::vector<std::string>> want_starts;
  for (const std::string& name : names) {
    const std::string type = name.substr(name.size() - 3);
    if (type == "zip" || type == "ZIP") want_starts.push_back({name, "file_id.diz"});
    if (type == "rar") want_starts.push_back({"x", name, "file_id.diz"});
    if (type == "arj" || type == "ARJ") want_starts.push_back({"e", name, "file_id.diz"});
  }
  EXPECT_EQ(starts(record), want_starts);
  // Nothing of the run's own is left in the area.
  EXPECT_FALSE(support::exists(area + "/file_id.diz"));
  EXPECT_FALSE(support::exists(area + "/listazip.dat"));
}

// The area typed with its drive letter and '\\', from a current directory
// on another drive (Z:, where Wine shows the host's /): the name is taken
// as typed, the drive kept.
TEST(WindowsRedirectedRun, AnAreaOnAnotherDriveTypedWithItsLetter) {
  const support::ScratchDir dir;
  std::string area = dir.path() + "/area";
  ASSERT_TRUE(CreateDirectoryW(to_wide(area).c_str(), nullptr));
  support::write_file(area + "/GAME.ZIP", "z");
  for (char& c : area) c = c == '/' ? '\\' : c;
  ASSERT_EQ(area.substr(1, 2), ":\\");
  ASSERT_NE(area.substr(0, 1), std::string(ROTULIX_WINDOWS_INSTALL).substr(0, 1));
  const RunResult run = run_rotulix(dir.path(), area + "\r", dir.path() + "/record.bin", ROTULIX_WINDOWS_INSTALL);
  EXPECT_EQ(run.status, 0u) << run.output;
  EXPECT_EQ(support::read_file(dir.path() + "/area/listabbs.txt"), "GAME.ZIP Descripcion de GAME.ZIP \r\n") << run.output;
}

TEST(WindowsRedirectedRun, AnAreaWithoutArchivesSaysSoAndEndsWell) {
  const support::ScratchDir dir;
  const std::string area = dir.path() + "/area";
  ASSERT_TRUE(CreateDirectoryW(to_wide(area).c_str(), nullptr));
  support::write_file(area + "/notes.txt", "no archive");
  ASSERT_TRUE(CreateDirectoryW(to_wide(area + "/folder.zip").c_str(), nullptr));
  const RunResult run = run_rotulix(dir.path(), "area\r", dir.path() + "/record.bin");
  EXPECT_EQ(run.status, 0u);
  EXPECT_NE(run.output.find("\r\nNo he encontrado ficheros .zip, .arj o .rar\r\n"), std::string::npos) << run.output;
  EXPECT_EQ(support::list_dir(area), (std::vector<std::string>{"folder.zip", "notes.txt"}));
}

// Ctrl-C while an extractor runs: the run ends after it with status 130,
// no line for that archive, every earlier line kept, no file_id.diz left;
// the list stays, as on Linux, since the run's finish is not reached.
// Wine calls no handler then, so the child's own exit code tells it.
TEST(WindowsRedirectedRun, CommandEndedByCtrlCEndsTheRunAfterIt) {
  const support::ScratchDir dir;
  const std::string area = dir.path() + "/area";
  ASSERT_TRUE(CreateDirectoryW(to_wide(area).c_str(), nullptr));
  for (const char* name : {"A.ZIP", "B_CTRLC.ZIP", "C.ZIP"}) support::write_file(area + "/" + name, "z");
  const std::string record = dir.path() + "/record.bin";
  const RunResult run = run_rotulix(dir.path(), "area\r", record);
  EXPECT_EQ(run.status, 130u) << run.output;
  EXPECT_EQ(support::read_file(area + "/listabbs.txt"), "A.ZIP Descripcion de A.ZIP \r\n");
  EXPECT_EQ(starts(record).size(), 2u);  // C.ZIP was never started
  EXPECT_FALSE(support::exists(area + "/file_id.diz"));
  EXPECT_TRUE(support::exists(area + "/listazip.dat"));
}

}  // namespace
