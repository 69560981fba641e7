// The scratch directories of tests/support/scratch_dir.h on Windows: a
// fresh directory under the temporary directory (GetTempPath's), removed
// with all it holds when it goes. Read-only files are made writable first,
// as Windows refuses to delete them.
#include "support/scratch_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace support {
namespace {

namespace fs = std::filesystem;

// Names a run has not used yet: the process's start time and a counter.
std::string fresh_name() {
  static std::atomic<unsigned> counter{0};
  static const auto start = std::chrono::steady_clock::now().time_since_epoch().count();
  return "rotulix-" + std::to_string(start) + "-" + std::to_string(counter++);
}

}  // namespace

ScratchDir::ScratchDir() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / fresh_name();
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("no scratch directory could be made");
}

ScratchDir::~ScratchDir() { remove_tree(path_); }

void remove_tree(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) return;
  if (fs::is_directory(status)) {
    for (const auto& entry : fs::directory_iterator(path, error)) remove_tree(entry.path().generic_string());
  } else {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
  }
  fs::remove(path, error);
}

CurrentDirectory::CurrentDirectory(const std::string& dir) : previous_(fs::current_path().string()) {
  fs::current_path(dir);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace support
