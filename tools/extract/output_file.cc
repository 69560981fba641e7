#include "output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "stale_files.h"

namespace extract {

namespace {

constexpr int kLinkAttempts = 3;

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

// Gives the unnamed file `fd` the name: by AT_EMPTY_PATH, which kernels
// from 6.10 allow the file's own opener (older ones only with
// CAP_DAC_READ_SEARCH), else through /proc. Fails with EEXIST when the name
// exists, whatever it is; with ENOENT when neither way is open here.
bool link_unnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT) return false;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Moves the temporary file `temp` to `name` without replacing anything;
// plain rename only on a file system that has neither that nor hard links.
bool move_into_place(const char* temp, const std::string& name) {
  if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  if (::link(temp, name.c_str()) == 0) {
    ::unlink(temp);
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  return ::rename(temp, name.c_str()) == 0;
}

// Runs `give_name` until it succeeds, removing a name that appeared meanwhile.
template <typename F>
bool name_it(const std::string& name, std::string& error, F give_name) {
  for (int attempt = 0; attempt < kLinkAttempts; ++attempt) {
    if (give_name()) return true;
    if (errno != EEXIST) {
      error = "cannot write " + name + ": " + std::strerror(errno);
      return false;
    }
    if (!remove_stale(name, error)) return false;
  }
  error = "cannot write " + name + ": another file keeps taking its name";
  return false;
}

bool write_through_temp(const std::string& name, std::string_view bytes, std::string& error) {
  std::string pattern = ".rotulix-" + name.substr(0, 40) + ".XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  // mkstemp opens with O_CREAT | O_EXCL: never an existing file or link.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error = "cannot create a file here: " + std::string(std::strerror(errno));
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
  if (!ok) {
    ::unlink(path.data());
    error = "cannot write " + name + ": " + std::strerror(err);
    return false;
  }
  ok = name_it(name, error, [&] { return move_into_place(path.data(), name); });
  if (!ok) ::unlink(path.data());
  return ok;
}

}  // namespace

bool is_host_fault(int err) { return err == ENOSPC || err == EDQUOT || err == EROFS || err == EIO; }

namespace {

bool write_named(const std::string& name, std::string_view bytes, std::string& error) {
  const int fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Kernels and file systems without unnamed files.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return write_through_temp(name, bytes, error);
    error = "cannot create a file here: " + std::string(std::strerror(errno));
    return false;
  }
  if (!write_all(fd, bytes)) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  bool no_way_to_link = false;
  const bool ok = name_it(name, error, [&] {
    if (link_unnamed(fd, name)) return true;
    // An older kernel and no /proc to name the file through (or the
    // directory gone, which the temporary file's creation then reports).
    no_way_to_link = errno == ENOENT;
    return false;
  });
  ::close(fd);
  if (no_way_to_link) {
    error.clear();
    return write_through_temp(name, bytes, error);
  }
  return ok;
}

}  // namespace

bool write_member(const std::string& name, std::string_view bytes, std::string& error, int* failed_errno) {
  errno = 0;
  const bool ok = write_named(name, bytes, error);
  if (failed_errno != nullptr) *failed_errno = ok ? 0 : errno;
  return ok;
}

}  // namespace extract
