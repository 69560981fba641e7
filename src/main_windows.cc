// The program entry on Windows: answers --help and --version, else builds
// the console and the file module over the Windows host, runs the listing
// builder once, and ends the run with its status.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "base/console.h"
#include "base/run_end.h"
#include "base/run_exits.h"
#include "host/windows/console_control.h"
#include "host/windows/windows_console.h"
#include "host/windows/windows_host_files.h"
#include "host/windows/windows_startup_failure.h"
#include "listing/program.h"

namespace {

constexpr std::string_view kVersion = "Rotulix 1.0\n";

constexpr std::string_view kHelp =
    "Usage: rotulix\n"
    "Builds the file list of a bulletin-board file area. Rotulix asks for the\n"
    "archive directory, runs listazip.bat there, unpacks each zip, arj and rar\n"
    "archive's file_id.diz with pkunzip, unrar or arj, and appends one line\n"
    "\"NAME description\" per archive to listabbs.txt in that directory.\n"
    "It takes no arguments; standard input and output may be redirected.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when the run ends through its closing screen, 1 after an\n"
    "error report, 130 after Ctrl-C.\n";

std::string_view answer_to(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") return kHelp;
    if (arg == "-V" || arg == "--version") return kVersion;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string_view answer = answer_to(argc, argv); !answer.empty()) {
    const bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
    return std::fflush(stdout) == 0 && written ? base::kExitSuccess : base::kExitFailure;
  }
  std::unique_ptr<base::Console> console;
  std::unique_ptr<host::windows::HostFiles> host_files;
  try {
    console = host::windows::make_console();
    host_files = std::make_unique<host::windows::HostFiles>(*console);
  } catch (const std::bad_alloc&) {
    return host::windows::report_startup_failure(base::StartupFailure::kOutOfMemory);
  } catch (const std::exception&) {
    return host::windows::report_startup_failure(base::StartupFailure::kInitialization);
  }
  host::windows::install_control_handler();
  const listing::ProgramEnd end = listing::run_program(*console, host_files->files(), [] {
    if (const int signal = host::windows::pending_end()) throw base::EndSignal{signal};
  });
  // An end from outside (the console closed, a logoff, a shutdown): the
  // files and the console are closed by now; the status says which, as a
  // shell's would of a process that signal ended.
  if (end.signal != 0) return 128 + end.signal;
  return end.status;
}
