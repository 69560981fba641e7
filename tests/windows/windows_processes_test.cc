// The Windows processes port: the environment as the program reads it,
// the tool directory put first on a command's PATH, and the programs
// found by name as cmd.exe would find them.
#include "host/windows/windows_processes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "host/windows/wide_text.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace host::windows {
namespace {

using Env = std::vector<std::string>;

// The name as Windows reads it: case-blind, either separator.
std::optional<std::string> as_windows_reads(std::optional<std::string> name) {
  if (!name) return name;
  for (char& c : *name) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

TEST(WindowsProcesses, EnvironmentNamesInUpperCaseAndTheToolsFirstOnPath) {
  EXPECT_EQ(upper_case_name("ComSpec=C:\\Windows\\system32\\cmd.exe"), "COMSPEC=C:\\Windows\\system32\\cmd.exe");
  EXPECT_EQ(upper_case_name("=C:=C:\\Files"), "=C:=C:\\Files");  // a drive's directory
  EXPECT_EQ(upper_case_name("x=a=b"), "X=a=b");

  EXPECT_EQ(with_first_on_path({"A=1", "Path=C:\\bin;D:\\x", "B=2"}, "E:\\rotulix"),
            (Env{"A=1", "Path=E:\\rotulix;C:\\bin;D:\\x", "B=2"}));
  EXPECT_EQ(with_first_on_path({"PATH="}, "E:\\r"), (Env{"PATH=E:\\r"}));
  EXPECT_EQ(with_first_on_path({"A=1"}, "E:\\r"), (Env{"A=1", "PATH=E:\\r"}));

  WindowsProcesses processes;
  SetEnvironmentVariableW(L"RotulixMixedCase", L"v");
  bool found = false;
  for (const std::string& entry : processes.environment()) found |= entry == "ROTULIXMIXEDCASE=v";
  EXPECT_TRUE(found);
  SetEnvironmentVariableW(L"RotulixMixedCase", nullptr);
}

TEST(WindowsProcesses, ProgramsFoundOnPathWithPathext) {
  const support::ScratchDir first, second;
  support::write_file(second / "tool.exe", "MZ");
  support::write_file(first / "list.bat", "@echo off\r\n");
  support::write_file(first / "tool", "not a program: no extension of PATHEXT");
  const std::wstring path = to_wide(first.path() + ";" + second.path());
  wchar_t old_path[32767];
  const DWORD old_size = GetEnvironmentVariableW(L"PATH", old_path, 32767);
  SetEnvironmentVariableW(L"PATH", path.c_str());
  SetEnvironmentVariableW(L"PATHEXT", L".COM;.EXE;.BAT");
  WindowsProcesses processes;
  const auto found = [&](const std::string& name) { return as_windows_reads(processes.find_program(name, processes.environment())); };
  EXPECT_EQ(found("tool"), as_windows_reads(second / "tool.exe"));
  EXPECT_EQ(found("list"), as_windows_reads(first / "list.bat"));
  EXPECT_EQ(found("list.bat"), as_windows_reads(first / "list.bat"));
  EXPECT_EQ(found("missing"), std::nullopt);
  // A name with a drive or a separator is taken as it is.
  EXPECT_EQ(processes.find_program(second / "tool.exe", {}), second / "tool.exe");
  EXPECT_EQ(processes.find_program(second / "none.exe", {}), std::nullopt);
  SetEnvironmentVariableW(L"PATH", old_size > 0 ? old_path : nullptr);
  SetEnvironmentVariableW(L"PATHEXT", nullptr);
}

}  // namespace
}  // namespace host::windows
