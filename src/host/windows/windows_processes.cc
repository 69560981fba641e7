/*
 * Finds programs on the PATH of a given environment and runs them on this process's standard
 * streams, waiting for their end. The environment travels as UTF-8 NAME=value entries:
 * environment() reads them, find_program() searches them, and start() turns them into the wide
 * block for CreateProcessW. The Ctrl-C state lives behind console_control.h, so start() clears it
 * before waiting and takes it afterwards.
 */
#include "host/windows/windows_processes.h"

#include <windows.h>

#include <algorithm>

#include "base/ascii.h"
#include "host/windows/console_control.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_failure.h"

namespace host::windows {
namespace {

bool is_path_entry(const std::string& entry) {
  // "PATH=" alone, 5 characters, still counts; "PATHEXT=.EXE" does not, its fifth character being
  // 'E'.
  return entry.size() >= 5 && base::equal_ignoring_ascii_case(std::string_view(entry).substr(0, 5), "PATH=");
}

std::optional<std::string> variable(const std::vector<std::string>& env, std::string_view name) {
  for (const std::string& entry : env) {
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        base::equal_ignoring_ascii_case(std::string_view(entry).substr(0, name.size()), name)) {
      // The first match wins. An entry with nothing after its '=' gives an empty string, not
      // nullopt, so the callers' value_or defaults stay unused.
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::vector<std::string> split(const std::string& list, char separator) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Empty parts are dropped: "a;;b" gives "a" and "b". After the last part, at becomes size + 1,
  // which ends the loop.
  while (at <= list.size()) {
    const std::size_t end = std::min(list.find(separator, at), list.size());
    if (end > at) parts.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// A directory of PATH that does not depend on the current directory: a
// drive and a separator, or a share (\\server\share).
bool is_absolute(const std::string& dir) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (dir.size() >= 2 && separator(dir[0]) && separator(dir[1])) return true;
  // "C:\tools" and "C:/tools" pass; "C:tools" and "\tools" do not, as both lean on a current
  // directory or drive.
  return dir.size() >= 3 && base::ascii_upper(dir[0]) >= 'A' && base::ascii_upper(dir[0]) <= 'Z' && dir[1] == ':' &&
         separator(dir[2]);
}

bool is_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The environment block of CreateProcessW: NAME=value entries, each ended
// by a NUL, the block by one more.
std::wstring environment_block(const std::vector<std::string>& env) {
  // "A=1" and "B=2" become A=1, NUL, B=2, NUL, NUL; the NULs count in the string's length.
  std::wstring block;
  for (const std::string& entry : env) {
    block += to_wide(entry);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

std::string upper_case_name(std::string entry) {
  // "=C:=C:\dir", the current directory of a drive, has its '=' first.
  const std::size_t equals = entry.find('=', 1);
  // Without a later '=', equals is npos and the whole entry is upper-cased; the value after an '='
  // keeps its case.
  for (std::size_t i = 0; i < std::min(equals, entry.size()); ++i) entry[i] = base::ascii_upper(entry[i]);
  return entry;
}

std::vector<std::string> with_first_on_path(std::vector<std::string> env, const std::string& dir) {
  const auto path = std::find_if(env.begin(), env.end(), is_path_entry);
  if (path == env.end()) {
    env.push_back("PATH=" + dir);
  } else {
    // The entry's own spelling of the name stays: "Path=C:\a" with D:\t in front becomes
    // "Path=D:\t;C:\a". An empty value adds no ';'.
    const std::string value = path->substr(5);
    *path = path->substr(0, 5) + dir + (value.empty() ? "" : ";" + value);
  }
  return env;
}

std::vector<std::string> WindowsProcesses::environment() {
  std::vector<std::string> entries;
  wchar_t* const block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  // The entries lie end to end, each closed by a NUL; an empty one marks the end of the block.
  for (const wchar_t* at = block; *at != L'\0';) {
    const std::wstring_view entry(at);
    entries.push_back(upper_case_name(to_utf8(entry)));
    at += entry.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

std::optional<std::string> WindowsProcesses::tool_directory() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (got == 0) return std::nullopt;
    // A name that does not fit is cut and the count returned equals the buffer size, so only a
    // smaller count is complete; otherwise the buffer doubles, 260 to 520 and on.
    if (got < name.size()) {
      name.resize(got);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::string path = to_utf8(name);
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash);
}

std::optional<std::string> WindowsProcesses::find_on_path(const std::string& name, const std::vector<std::string>& env) {
  const std::string path = variable(env, "PATH").value_or("");
  const std::vector<std::string> extensions = split(variable(env, "PATHEXT").value_or(".COM;.EXE;.BAT;.CMD"), ';');
  const bool has_extension = name.find('.') != std::string::npos;
  for (const std::string& dir : split(path, ';')) {
    if (!is_absolute(dir)) continue;  // an uploaded program must never run
    // dir.back() needs a non-empty dir, which split and is_absolute both ensure.
    const std::string base_name = dir + (dir.back() == '\\' || dir.back() == '/' ? "" : "\\") + name;
    // A name without a dot is not tried bare: "unrar" is found only with an extension added, while
    // "unrar.exe" is tried as written first.
    if (has_extension && is_file(base_name)) return base_name;
    // Directories come before extensions: a .BAT in an earlier directory wins over a .COM in a
    // later one.
    for (const std::string& extension : extensions) {
      if (is_file(base_name + extension)) return base_name + extension;
    }
  }
  return std::nullopt;
}

std::optional<std::string> WindowsProcesses::find_program(const std::string& name,
                                                         const std::vector<std::string>& env) {
  // No extension is added to such a name, and PATH is not consulted when it is missing.
  if (name.find_first_of(":\\/") != std::string::npos) {
    if (is_file(name)) return name;
    return std::nullopt;
  }
  return find_on_path(name, env);
}

base::CommandEnd WindowsProcesses::start(const std::string& program, const std::string& line,
                                         const std::vector<std::string>& env) {
  std::vector<std::string> command_env = env;
  if (const std::optional<std::string> tools = tool_directory()) command_env = with_first_on_path(env, *tools);
  std::wstring block = environment_block(command_env);
  // CreateProcessW may write into its command line, so it gets a buffer of its own.
  std::wstring command_line = to_wide(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The three handles reach the child only because CreateProcessW is also told to inherit handles.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(to_wide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &process) == 0) {
    return base::CommandEnd{last_failure()};
  }
  // Closing the thread handle leaves the thread running; the process handle is kept for the wait
  // and the exit code.
  CloseHandle(process.hThread);
  take_command_interrupted();  // one from before the command is not its own
  set_command_running(true);
  WaitForSingleObject(process.hProcess, INFINITE);
  set_command_running(false);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  base::CommandEnd end;
  // Codes above 0x7FFFFFFF turn negative here (0xC000013A becomes -1073741510), so the Ctrl-C test
  // below uses the unsigned code.
  end.status = static_cast<int>(code);
  // A child that Ctrl-C ended says so by its exit code, even where the
  // handler was not called (Wine).
  end.interrupted = take_command_interrupted() || code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT);
  end.end_signal = pending_end();
  return end;
}

}  // namespace host::windows
