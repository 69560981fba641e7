// The packaged readers on Windows, under their Windows names: 7z.exe for
// 7zz, arj32.exe or arj.exe for arj, unar.exe and unzip.exe. A program is
// found on the absolute entries of PATH with the extensions of PATHEXT
// that CreateProcessW starts itself (.com and .exe: a batch file would
// take the names through cmd.exe, which changes them), our own folder and
// this very program left out. It runs detached from any console (so it
// can ask nothing), with NUL as its input and error, in a job object that
// bounds its processor time and is killed whole at the end: whatever it
// started goes with it. The names that the portable parts pass as the
// POSIX descriptors, "/dev/fd/4" (the archive) and "/dev/fd/3" (a
// channel of its output), become the archive's own full name and the name
// of a pipe of ours; output on descriptor 1 is the program's standard
// output, that same pipe.
#include "handoff.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>

#include "base/ascii.h"
#include "host/windows/cmd_line.h"
#include "windows/file_reads.h"
#include "windows/final_name.h"
#include "windows/system_errors.h"

namespace extract {

namespace {

constexpr std::chrono::seconds kHandoffTime{60};
constexpr LONGLONG kTicksPerSecond = 10'000'000;  // of job times, in 100 ns

// The Windows names of a packaged program, in the order they are looked for.
std::vector<std::string> windows_names(const std::string& program) {
  if (program == "7zz") return {"7z"};
  if (program == "arj") return {"arj32", "arj"};
  return {program};
}

std::wstring environment_value(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(got < n ? got : 0);
  return value;
}

std::vector<std::wstring> split(const std::wstring& list) {
  std::vector<std::wstring> out;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t semi = std::min(list.find(L';', from), list.size());
    std::wstring entry = list.substr(from, semi - from);
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') entry = entry.substr(1, entry.size() - 2);
    if (!entry.empty()) out.push_back(entry);
    from = semi + 1;
  }
  return out;
}

// The extensions of PATHEXT that name programs CreateProcessW starts.
std::vector<std::wstring> program_extensions() {
  std::wstring pathext = environment_value(L"PATHEXT");
  if (pathext.empty()) pathext = L".COM;.EXE";
  std::vector<std::wstring> out;
  for (const std::wstring& e : split(pathext)) {
    if (_wcsicmp(e.c_str(), L".exe") == 0 || _wcsicmp(e.c_str(), L".com") == 0) out.push_back(e);
  }
  return out;
}

// "C:\..." or "\\server\share\...": never a name relative to the current
// drive or directory.
bool absolute_entry(const std::wstring& entry) {
  if (entry.size() >= 3 && entry[1] == L':' && (entry[2] == L'\\' || entry[2] == L'/')) return true;
  return entry.size() >= 2 && (entry[0] == L'\\' || entry[0] == L'/') && (entry[1] == L'\\' || entry[1] == L'/');
}

// Which file a name is, whatever the way it is written: volume and index.
struct FileIdentity {
  bool known = false;
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileIdentity& o) const {
    return known && o.known && volume == o.volume && high == o.high && low == o.low;
  }
};

FileIdentity identity_of(const std::wstring& path) {
  FileIdentity id;
  const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(h, &info) != 0) {
    id = {true, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  }
  CloseHandle(h);
  return id;
}

std::wstring own_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The full name of an open file, without the "\\?\" that
// GetFinalPathNameByHandleW puts before it, which some readers refuse.
std::wstring full_name_of(HANDLE file) {
  const std::wstring path = windows::final_name_of(file);
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\") && path.size() >= 6 && path[5] == L':') return path.substr(4);
  return path;
}

std::string replaced(std::string arg, const std::string& from, const std::string& to) {
  for (std::size_t at = arg.find(from); at != std::string::npos; at = arg.find(from, at + to.size())) {
    arg.replace(at, from.size(), to);
  }
  return arg;
}

// Our environment for the reader, without the readers' own option
// variables, which would change what they do.
std::wstring handoff_environment() {
  std::wstring block;
  wchar_t* env = GetEnvironmentStringsW();
  if (env == nullptr) return std::wstring(2, L'\0');
  for (const wchar_t* e = env; *e != L'\0'; e += std::wcslen(e) + 1) {
    const std::wstring entry(e);
    bool dropped = false;
    for (const wchar_t* name : {L"UNZIP=", L"UNZIPOPT=", L"ARJ_SW="}) {
      dropped = dropped || _wcsnicmp(entry.c_str(), name, std::wcslen(name)) == 0;
    }
    if (!dropped) block += entry + L'\0';
  }
  FreeEnvironmentStringsW(env);
  block += L'\0';
  return block;
}

HANDLE open_null(SECURITY_ATTRIBUTES& inherit) {
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                     0, nullptr);
}

// A job that bounds the processor time of everything in it and kills it
// all when its last handle closes (ours, at the latest when we end).
HANDLE make_job() {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_JOB_TIME | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.BasicLimitInformation.PerJobUserTimeLimit.QuadPart = kHandoffTime.count() * kTicksPerSecond;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// The server end of the reader's output, read with overlapped calls so
// that one wait sees both its bytes and the reader's end.
class OutputPipe {
 public:
  OutputPipe() {
    static unsigned serial = 0;
    name_ = L"\\\\.\\pipe\\rotulix-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial++);
    pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                             PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 1 << 16, 0, nullptr);
    event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~OutputPipe() {
    if (pending_) {
      CancelIo(pipe_);
      DWORD ignored = 0;
      GetOverlappedResult(pipe_, &io_, &ignored, TRUE);
    }
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    if (event_ != nullptr) CloseHandle(event_);
  }
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE && event_ != nullptr; }
  const std::wstring& name() const { return name_; }
  HANDLE event() const { return event_; }

  // The writing end, inheritable, for the reader's standard output.
  HANDLE client(SECURITY_ATTRIBUTES& inherit) {
    return CreateFileW(name_.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  }

  enum class Step { kWaiting, kBytes, kEnd };

  // Starts the next connect or read, or takes what one finished with.
  Step step(DWORD& got) {
    got = 0;
    if (pending_) {
      if (GetOverlappedResult(pipe_, &io_, &got, FALSE) == 0) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return Step::kWaiting;
        pending_ = false;
        return GetLastError() == ERROR_PIPE_CONNECTED && !connected_ ? connect_done() : Step::kEnd;
      }
      pending_ = false;
      if (!connected_) return connect_done();
      return got > 0 ? Step::kBytes : Step::kWaiting;
    }
    io_ = {};
    io_.hEvent = event_;
    ResetEvent(event_);
    if (!connected_) {
      if (ConnectNamedPipe(pipe_, &io_) != 0 || GetLastError() == ERROR_PIPE_CONNECTED) return connect_done();
      if (GetLastError() != ERROR_IO_PENDING) return Step::kEnd;
      pending_ = true;
      return Step::kWaiting;
    }
    if (ReadFile(pipe_, buf_, sizeof buf_, nullptr, &io_) == 0 && GetLastError() != ERROR_IO_PENDING) {
      return Step::kEnd;  // ERROR_BROKEN_PIPE: every writer has closed it
    }
    pending_ = true;
    return Step::kWaiting;
  }
  const char* bytes() const { return buf_; }
  bool connected() const { return connected_; }

 private:
  Step connect_done() {
    connected_ = true;
    SetEvent(event_);  // go on at once to the first read
    return Step::kWaiting;
  }
  std::wstring name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  OVERLAPPED io_{};
  bool pending_ = false;
  bool connected_ = false;
  char buf_[65536] = {};
};

// Reads the reader's output until it ends, the reader's time is up or the
// member is too big. Once the reader has exited, its job is killed, so
// whatever it left behind lets go of the pipe: only what is already in it
// is taken.
bool collect_output(OutputPipe& pipe, HANDLE process, HANDLE job, MemberData& data) {
  const auto deadline = std::chrono::steady_clock::now() + kHandoffTime;
  bool exited = false;
  for (;;) {
    DWORD got = 0;
    const OutputPipe::Step s = pipe.step(got);
    if (s == OutputPipe::Step::kEnd) return true;
    if (s == OutputPipe::Step::kBytes) {
      if (!data.take(pipe.bytes(), got)) return false;
      continue;
    }
    if (exited && !pipe.connected()) return true;  // it never opened the pipe
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    const HANDLE waits[2] = {pipe.event(), process};
    const DWORD r = WaitForMultipleObjects(exited ? 1 : 2, waits, FALSE, static_cast<DWORD>(left));
    if (r == WAIT_OBJECT_0 + 1) {
      exited = true;
      if (job != nullptr) TerminateJobObject(job, 1);
    } else if (r == WAIT_TIMEOUT) {
      return false;
    } else if (r != WAIT_OBJECT_0) {
      return false;
    }
  }
}

}  // namespace

std::string find_program(const std::string& program) {
  const std::wstring self = own_path();
  const FileIdentity self_id = identity_of(self);
  const FileIdentity self_dir = identity_of(self.substr(0, self.find_last_of(L"\\/")));
  const std::vector<std::wstring> dirs = split(environment_value(L"PATH"));
  const std::vector<std::wstring> extensions = program_extensions();
  for (const std::string& name : windows_names(program)) {
    for (std::wstring dir : dirs) {
      if (!absolute_entry(dir)) continue;
      if (identity_of(dir) == self_dir) continue;
      while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
      const std::wstring stem = dir + (dir.back() == L'\\' || dir.back() == L'/' ? L"" : L"\\") + windows::wide(name);
      for (const std::wstring& ext : extensions) {
        const std::wstring candidate = stem + ext;
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (identity_of(candidate) == self_id) continue;
        return windows::narrow(candidate);
      }
    }
  }
  return {};
}

// Said under the name the sysop would install it as (7z for 7zz).
std::string reader_name(const std::string& program) { return windows_names(program).front(); }

HandoffRun run_handoff(const std::vector<std::string>& argv, int archive_fd, int output_fd, MemberData& data) {
  HandoffRun result;
  const std::wstring archive = full_name_of(windows::handle_of(archive_fd));
  OutputPipe pipe;
  if (archive.empty() || !pipe.ok()) return result;
  std::vector<std::string> words;
  for (const std::string& a : argv) {
    words.push_back(replaced(replaced(a, "/dev/fd/4", windows::narrow(archive)), "/dev/fd/3", windows::narrow(pipe.name())));
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE null = open_null(inherit);
  const HANDLE output = output_fd == 1 ? pipe.client(inherit) : null;
  if (null == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
    return result;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null;
  startup.hStdOutput = output;
  startup.hStdError = null;
  std::wstring line = windows::wide(host::windows::argument_line(words));
  std::wstring env = handoff_environment();
  PROCESS_INFORMATION process{};
  const std::wstring program = windows::wide(words[0]);
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP |
                                          CREATE_UNICODE_ENVIRONMENT,
                                      env.data(), nullptr, &startup, &process);
  if (output != null) CloseHandle(output);
  CloseHandle(null);
  if (started == 0) return result;
  result.started = true;
  HANDLE job = make_job();
  if (job != nullptr && AssignProcessToJobObject(job, process.hProcess) == 0) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  const bool whole = collect_output(pipe, process.hProcess, job, data);
  // The reader if it still runs, and whatever it left behind.
  if (job != nullptr) TerminateJobObject(job, 1);
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, 5000);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  if (job != nullptr) CloseHandle(job);
  result.exited_zero = whole && status == 0;
  return result;
}

}  // namespace extract
