// The program entry: answers --help and --version, refuses any other option,
// else builds the console and the file module over the host, runs the
// listing builder once, and ends the run in whichever way it ended.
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
    "Standard input and output may be redirected.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Any other option is refused (status 2); other arguments are ignored.\n"
    "\n"
    "Exit status: 0 when the run ends through its closing screen, 1 after an\n"
    "error report, 2 after an unknown option, 130 after Ctrl-C. See rotulix(1).\n";

// The answer to the command line: the text for --help or --version, or the
// line about an option that is not ours. Other arguments are ignored.
struct Answer {
  std::string text;
  std::string error;  // one line for standard error; status 2
};

// Control bytes of an argument shown as \xHH, so that a mistyped option can
// never drive the terminal the message goes to.
std::string shown_argument(std::string_view arg) {
  std::string out;
  for (const char c : arg) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// These two options are answered on standard output without touching the
// terminal; any other argument beginning with '-' is refused, wherever it
// stands, before anything else is done, so that a mistyped option never
// starts a run.
Answer answer_to(int argc, char** argv) {
  Answer answer;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      if (answer.text.empty()) answer.text = kHelp;
    } else if (arg == "-V" || arg == "--version") {
      if (answer.text.empty()) answer.text = std::string("Rotulix ") + base::kVersion + "\n";
    } else if (!arg.empty() && arg.front() == '-') {
      answer.error = "rotulix: unknown option '" + shown_argument(arg) + "'; see 'rotulix --help'\n";
      return answer;
    }
  }
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  if (const Answer answer = answer_to(argc, argv); !answer.error.empty()) {
    std::fwrite(answer.error.data(), 1, answer.error.size(), stderr);
    return base::kExitUsage;
  } else if (!answer.text.empty()) {
    const bool written = std::fwrite(answer.text.data(), 1, answer.text.size(), stdout) == answer.text.size();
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
