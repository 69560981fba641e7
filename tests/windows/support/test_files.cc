// The whole-file helpers of tests/support/test_files.h on Windows, over
// std::filesystem: no lstat or dirent there. A mode is only ever write or
// no write for a Windows file (the read-only attribute).
#include "support/test_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, std::string_view bytes, int mode) {
  write_file(path, bytes);
  std::error_code error;
  const bool writable = (mode & 0200) != 0;
  fs::permissions(path, fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove, error);
  if (error) throw std::runtime_error("cannot set the mode of " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string current_directory() { return fs::current_path().string(); }

}  // namespace support
