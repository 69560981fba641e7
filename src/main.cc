// The program entry: answers --help and --version, else builds the console
// and the file module over the host, runs the listing builder once, and ends
// the run in whichever way it ended.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "base/version.h"
#include "host/host.h"
#include "listing/program.h"

namespace {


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
    "error report, 130 after Ctrl-C. See rotulix(1).\n";

// The program takes no arguments: these two are answered on standard
// output without touching the terminal, and any other is ignored.
std::string answer_to(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") return std::string(kHelp);
    if (arg == "-V" || arg == "--version") return std::string("Rotulix ") + base::kVersion + "\n";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string answer = answer_to(argc, argv); !answer.empty()) {
    const bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
    return std::fflush(stdout) == 0 && written ? base::kExitSuccess : base::kExitFailure;
  }
  std::unique_ptr<host::Host> machine;
  try {
    machine = host::make_host();
  } catch (const std::bad_alloc&) {
    return host::report_startup_failure(base::StartupFailure::kOutOfMemory);
  } catch (const std::exception&) {
    return host::report_startup_failure(base::StartupFailure::kInitialization);
  }
  host::watch_end_requests();
  const listing::ProgramEnd end = listing::run_program(machine->console(), machine->files(), machine->ends());
  // A request that ended the run, or one that arrived while the run was
  // already ending (the key prompt's wait ends on it): the process ends by
  // it, the terminal given back first, so that the parent sees why.
  const int request = end.signal != 0 ? end.signal : machine->ends().pending_end_request();
  if (request != 0) {
    machine.reset();
    host::end_by_request(request);
  }
  return end.status;
}
