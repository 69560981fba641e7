/*
 * Reads, writes and lists whole files for tests, using binary streams for the bytes and POSIX
 * calls where the mode or a link itself matters. The writers report failure by throwing, while the
 * readers give back something empty.
 */
#include "support/test_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close() flushes what is still buffered, so one test after it catches a failed open, write or
  // flush.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, std::string_view bytes, int mode) {
  write_file(path, bytes);
  // chmod is not subject to the umask, so the mode bits asked for do not depend on the caller's
  // umask.
  if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) throw std::runtime_error("cannot chmod " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list, just as an empty one does.
  if (DIR* d = ::opendir(path.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string current_directory() { return std::filesystem::current_path().string(); }

}  // namespace support
