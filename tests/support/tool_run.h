// Running the shipped tools in tests: a scratch directory removed at the end,
// a program started with given arguments, directory, environment and standard
// input, waited for with a deadline, its output captured.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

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

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);  // lstat: a dangling link exists too
// The names in a directory, sorted, without . and ..
std::vector<std::string> list_dir(const std::string& path);

}  // namespace support
