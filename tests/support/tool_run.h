// Running the shipped tools in tests: a program started with given
// arguments, directory, environment and standard input, waited for with a
// deadline, its output captured.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace support {

struct RunResult {
  int exit_status = -1;   // -1 when killed or not run
  bool timed_out = false;
  std::string out, err;
};

struct RunOptions {
  std::string cwd;
  std::vector<std::string> env;  // the whole environment, "NAME=value"
  std::string input;             // standard input; /dev/null when empty
  std::chrono::milliseconds deadline{20000};
};

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options);

// The environment of the test process with PATH replaced and COMSPEC removed.
std::vector<std::string> env_with_path(const std::string& path);

}  // namespace support
