// Running the shipped tools in tests: a program started with given
// arguments, directory, environment and standard input, waited for with a
// deadline, its output captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace support {

struct RunResult {
  bool exited = false;     // ended by exit(), not by a signal
  int exit_status = -1;    // its exit status when exited
  int signal = 0;          // the signal that ended it otherwise
  bool timed_out = false;  // killed at the deadline
  std::string out, err;    // standard output and error, byte for byte
};

struct RunOptions {
  std::string cwd;                // empty: the test's own
  std::vector<std::string> env;   // the whole environment, "NAME=value"
  std::string input;              // standard input, from a file; /dev/null when empty
  std::chrono::milliseconds deadline{20000};
  // Called again and again while the program runs, with its process id.
  std::function<void(pid_t)> while_running;
};

// Runs argv[0] (a path) in a session of its own, so without a controlling
// terminal, standard output and error going to files, and waits for its
// end or the deadline.
RunResult run_program(const std::vector<std::string>& argv, const RunOptions& options);

// The environment of the test process with PATH replaced and COMSPEC removed.
std::vector<std::string> env_with_path(const std::string& path);

}  // namespace support
