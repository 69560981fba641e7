// A stand-in for the packaged readers the extractor hands members to on
// Windows, under the name it is copied as (7z.exe, arj32.exe, ...). It
// appends its arguments, each ended by a NUL and the start by a LF, to the
// file STAND_IN_READER_RECORD names; copies the archive it was given (the
// last argument, or for arj32 the one ending in '.', which Windows drops)
// to STAND_IN_READER_COPY; and writes the bytes of the file
// STAND_IN_READER_OUTPUT names as the member: to its standard output, or,
// given -jwNAME as arj is, into NAME. With STAND_IN_READER_LEAVE set it
// first starts a copy of itself that holds its output and, if still
// alive after 3 seconds, writes that file: a child left behind.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring env(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD n = GetEnvironmentVariableW(name, value, 1024);
  return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

std::string read_all(const std::wstring& path) {
  std::string bytes;
  if (std::FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

void write_all(const std::wstring& path, const wchar_t* mode, const std::string& bytes) {
  if (std::FILE* f = _wfopen(path.c_str(), mode)) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--left-behind") {
    Sleep(3000);
    write_all(env(L"STAND_IN_READER_LEAVE"), L"wb", "still alive");
    return 0;
  }
  std::vector<std::wstring> args(argv + 1, argv + argc);
  std::string record;
  for (const std::wstring& a : args) record += utf8(a) + '\0';
  if (!env(L"STAND_IN_READER_RECORD").empty()) write_all(env(L"STAND_IN_READER_RECORD"), L"ab", record + "\n");

  std::wstring archive = args.empty() ? std::wstring() : args.back();
  std::wstring into;
  for (const std::wstring& a : args) {
    if (a.starts_with(L"-jw")) into = a.substr(3);
    if (a.size() > 1 && a.back() == L'.') archive = a.substr(0, a.size() - 1);
  }
  if (!env(L"STAND_IN_READER_COPY").empty()) write_all(env(L"STAND_IN_READER_COPY"), L"wb", read_all(archive));

  if (!env(L"STAND_IN_READER_LEAVE").empty()) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --left-behind";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }

  const std::string member = read_all(env(L"STAND_IN_READER_OUTPUT"));
  if (!into.empty()) {
    // As arj opens its -jw file: by its name, here our pipe's.
    const HANDLE file = CreateFileW(into.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD put = 0;
    WriteFile(file, member.data(), static_cast<DWORD>(member.size()), &put, nullptr);
    CloseHandle(file);
    return 0;
  }
  DWORD put = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), member.data(), static_cast<DWORD>(member.size()), &put, nullptr);
  return 0;
}
