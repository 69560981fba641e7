/*
 * Creates uniquely named directories, deletes trees by recursion, and switches the current
 * directory for a scope. Deletion ignores failures, so cleanup in destructors goes as far as it
 * can.
 */
#include "support/scratch_dir.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace support {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rotulix-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() { remove_tree(path_); }

void remove_tree(const std::string& path) {
  struct stat st {};
  // lstat judges a link itself, so a link to a directory is unlinked rather than entered. A path
  // that does not exist is simply done.
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  // A directory a test closed must be opened again to be emptied.
  ::chmod(path.c_str(), 0700);
  // Names are gathered first, so the stream is closed before recursing and deep trees do not hold
  // a descriptor per level.
  std::vector<std::string> entries;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") entries.emplace_back(name);
    }
    ::closedir(dir);
  }
  for (const std::string& name : entries) remove_tree(path + "/" + name);
  ::rmdir(path.c_str());
}

CurrentDirectory::CurrentDirectory(const std::string& dir) : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

CurrentDirectory::~CurrentDirectory() {
  // The error-code overload keeps the destructor from throwing when the old directory is gone.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace support
