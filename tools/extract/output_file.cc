#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace extract {

namespace {

std::string reason(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool remove_stale(const std::string& name, std::string& error) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = "cannot look at the old " + name + ": " + reason(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "a directory named " + name + " is in the way";
    return false;
  }
  if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
    error = "cannot remove the old " + name + ": " + reason(errno);
    return false;
  }
  return true;
}

bool write_member(const std::string& name, std::string_view bytes, std::string& error) {
  std::string pattern = ".rotulix-" + name.substr(0, 40) + ".XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  // mkstemp opens with O_CREAT | O_EXCL: never an existing file or link.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error = "cannot create a file here: " + reason(errno);
    return false;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, bytes);
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(path.data(), name.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(path.data());
    error = "cannot write " + name + ": " + reason(err);
  }
  return ok;
}

}  // namespace extract
