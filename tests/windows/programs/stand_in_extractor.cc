// A stand-in for the extractors in whole runs of rotulix.exe: started as
// pkunzip.exe (pkunzip NAME file_id.diz), unrar.exe or arj.exe (unrar x
// NAME file_id.diz, arj e NAME file_id.diz), it appends its arguments
// after argv[0], each ended by a NUL and the line by a LF, to the file
// that STAND_IN_RECORD names, and writes file_id.diz in the current
// directory: "Descripcion de NAME" with CR LF, or nothing when NAME holds
// "SINDESC"; when NAME holds "CTRLC" it then ends as a console program
// that Ctrl-C ended (STATUS_CONTROL_C_EXIT). The arguments are those Windows gives the program, read from
// the wide command line, so what arrives is what was sent.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (wide == nullptr || argc < 3) return 2;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8(wide[i]));
  LocalFree(wide);

  wchar_t record[MAX_PATH];
  const DWORD got = GetEnvironmentVariableW(L"STAND_IN_RECORD", record, MAX_PATH);
  if (got > 0 && got < MAX_PATH) {
    if (std::FILE* out = _wfopen(record, L"ab")) {
      for (const std::string& arg : args) std::fwrite(arg.c_str(), 1, arg.size() + 1, out);
      std::fputc('\n', out);
      std::fclose(out);
    }
  }
  // pkunzip NAME file_id.diz; unrar x NAME ...; arj e NAME ...
  const std::string& name = args.size() >= 3 ? args[1] : args[0];
  if (name.find("SINDESC") != std::string::npos) return 0;
  std::FILE* diz = std::fopen("file_id.diz", "wb");
  if (diz == nullptr) return 3;
  const std::string text = "Descripcion de " + name + "\r\n";
  std::fwrite(text.data(), 1, text.size(), diz);
  if (std::fclose(diz) != 0) return 3;
  if (name.find("CTRLC") != std::string::npos) ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return 0;
}
