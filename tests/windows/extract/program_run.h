// A Windows program run for the extractor's and the release's tests: its
// arguments as the C runtime splits them back, its current directory, its
// environment with some variables set, removed or PATH replaced, standard
// input from bytes, standard output and error kept apart, a deadline.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace extract_test {

struct ProgramRun {
  bool started = false;
  bool timed_out = false;
  DWORD status = 0;
  std::string out;
  std::string err;
};

struct RunSetting {
  std::string cwd;                                            // empty: the test's own
  std::map<std::string, std::optional<std::string>> env;      // NAME -> value, or nullopt to remove
  std::string input;
  DWORD timeout_ms = 60'000;
};

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const RunSetting& setting);

// The directories of the system that every program under Wine needs on
// PATH, and nothing else: no packaged reader is among them.
std::string system_path();

}  // namespace extract_test
