// The extractor's entry on Windows: the same three programs as on Linux
// (pkunzip.exe, unrar.exe and arj.exe, copies of one program). The
// arguments are read as the C runtime splits the wide command line, and
// kept as UTF-8, as Rotulix's Windows host keeps the names it passes; the
// program answers to the name of its own file, without ".exe", in any case.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "call.h"
#include "request.h"
#include "visible_text.h"
#include "windows/plain_names.h"
#include "windows/system_errors.h"

namespace {

// "pkunzip" for C:\BBS\PKUNZIP.EXE.
std::string own_name() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "pkunzip";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::string name = extract::windows::narrow(path.substr(path.find_last_of(L"\\/") + 1));
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && base::equal_ignoring_ascii_case(name.substr(dot), ".exe")) name.resize(dot);
  for (char& c : name) c = base::ascii_lower(c);
  return name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  extract::set_up_process();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(extract::windows::narrow(argv[i]));
  if (args.empty()) args.emplace_back();
  args[0] = own_name();
  // A name that is plain on Linux may still reach outside the directory
  // here: refused as a wrong call, before anything is removed.
  extract::Request req;
  std::string error;
  if (extract::parse_request(args, req, error)) {
    for (const std::string& name : req.names) {
      if (extract::windows::is_plain_name_here(name)) continue;
      const std::string line =
          extract::visible(req.program + ": '" + name + "': a member is written under a plain file name, without a path") +
          "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      return extract::kUsage;
    }
  }
  return extract::run_call(args);
}
