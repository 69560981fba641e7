/*
 * Starts a program with its standard streams bound to files in a private scratch directory, waits
 * for it, then reads the output files back. Files, unlike pipes, cannot fill up and stall the
 * child, and a grandchild still holding them does not delay the return. The environment is the
 * caller's own with the requested changes merged in, so a test that must not see the inherited
 * PATH has to replace it, for which system_path supplies the base.
 */
#include "program_run.h"

#include <cwchar>

#include "host/windows/cmd_line.h"
#include "host/windows/wide_text.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace extract_test {

namespace {

using host::windows::to_utf8;
using host::windows::to_wide;

std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::wstring, std::wstring, bool (*)(const std::wstring&, const std::wstring&)> vars(
      [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* e = env; *e != L'\0'; e += std::wcslen(e) + 1) {
    const std::wstring entry(e);
    // The search starts at 1 because Windows keeps entries whose name begins with '=':
    // "=C:=C:\dir" splits at index 3 into "=C:" and "C:\dir".
    const std::size_t eq = entry.find(L'=', 1);
    if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(env);
  for (const auto& [name, value] : changes) {
    if (value) {
      // Keys compare without case, so assigning over an inherited "Path" would keep that spelling;
      // erasing first makes the name go out as given, "PATH".
      vars.erase(to_wide(name));
      vars[to_wide(name)] = to_wide(*value);
    } else {
      vars.erase(to_wide(name));
    }
  }
  std::wstring block;
  for (const auto& [name, value] : vars) block += name + L"=" + value + L'\0';
  block += L'\0';
  return block;
}

}  // namespace

std::string system_path() {
  wchar_t system[MAX_PATH];
  wchar_t windows[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  GetWindowsDirectoryW(windows, MAX_PATH);
  return to_utf8(system) + ";" + to_utf8(windows);
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const RunSetting& setting) {
  ProgramRun run;
  const support::ScratchDir io;
  support::write_file(io / "in", setting.input);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const auto open = [&](const std::string& path, DWORD access, DWORD how) {
    return CreateFileW(to_wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, how, 0, nullptr);
  };
  const HANDLE in = open(io / "in", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = open(io / "out", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = open(io / "err", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // CreateProcessW may write into the command line it is given, so this string must stay
  // modifiable.
  std::wstring line = to_wide(host::windows::argument_line(words));
  std::wstring env = environment_block(setting.env);
  const std::wstring cwd = to_wide(setting.cwd);
  PROCESS_INFORMATION process{};
  run.started = CreateProcessW(to_wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                               CREATE_UNICODE_ENVIRONMENT, env.data(), cwd.empty() ? nullptr : cwd.c_str(), &startup,
                               &process) != 0;
  // The child holds its own inherited handles by now. These are closed before the early return
  // too, since an open file would keep the scratch directory from being removed.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!run.started) return run;
  if (WaitForSingleObject(process.hProcess, setting.timeout_ms) != WAIT_OBJECT_0) {
    run.timed_out = true;
    TerminateProcess(process.hProcess, 1);
    // Termination is asynchronous, so this waits for the process to be gone before its exit code
    // and output are read.
    WaitForSingleObject(process.hProcess, 5000);
  }
  GetExitCodeProcess(process.hProcess, &run.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.out = support::read_file(io / "out");
  run.err = support::read_file(io / "err");
  return run;
}

}  // namespace extract_test
