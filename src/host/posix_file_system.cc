#include "host/posix_file_system.h"

#include "host/locale.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "base/ascii.h"
#include "host/failure.h"

namespace host {
namespace {

using base::Failure;

Failure last_failure() { return failure_from_errno(errno); }

// ENOENT names both a missing file and a missing directory on the way:
// the directory part tells them apart.
Failure missing_kind(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return Failure::kFileNotFound;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Failure::kPathNotFound;
  return Failure::kFileNotFound;
}

Failure open_failure(const std::string& path) {
  const int error = errno;
  if (error == ENOENT) return missing_kind(path);
  return failure_from_errno(error);
}

// Does another process hold a lock on the file that conflicts with taking
// one of this kind? Both lock families are asked: outside tools use either.
bool lock_conflict(int fd, bool exclusive) {
  struct flock probe {};
  probe.l_type = exclusive ? F_WRLCK : F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  // The probe of a fresh open file description conflicts with every record
  // lock another owner holds: the classic ones of every process and the
  // open-file-description ones, even within this process. A kernel
  // without the latter (before 3.15) is asked the classic way.
  if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) {
    if (probe.l_type != F_UNLCK) return true;
  } else if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
    return true;
  }
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK;
  }
  ::flock(fd, LOCK_UN);
  return false;
}

// Opens a regular file and makes it blocking again (O_NONBLOCK only keeps a
// FIFO from stalling the open).
Failure open_regular(const std::string& path, int flags, mode_t mode, int& out) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return open_failure(path);
  struct stat st {};
  // A file that nobody may read is refused for root too, as for any user.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) {
    ::close(fd);
    return Failure::kAccessDenied;
  }
  // F_SETFL takes only the status flags that can change: those the caller
  // asked for, without the O_NONBLOCK added here.
  ::fcntl(fd, F_SETFL, flags);
  out = fd;
  return Failure::kNone;
}

}  // namespace

Failure PosixFileSystem::current_directory(std::string& out) {
  if (directory_name_.empty()) directory_name_.resize(4096);
  for (;;) {
    if (::getcwd(directory_name_.data(), directory_name_.size()) != nullptr) {
      out.assign(directory_name_.data());
      return Failure::kNone;
    }
    if (errno != ERANGE) return last_failure();
    directory_name_.resize(directory_name_.size() * 2);
  }
}

Failure PosixFileSystem::change_directory(const std::string& path) {
  // A directory that nobody may enter (no search bit at all) is refused for
  // every user, root included, as a read-only file is: root's chdir would
  // otherwise go in.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
    return Failure::kAccessDenied;
  }
  if (::chdir(path.c_str()) == 0) {
    current_.forget();
    return Failure::kNone;
  }
  return last_failure();
}

Failure PosixFileSystem::status(const std::string& path, base::FileStatus& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return open_failure(path);
  out.kind = S_ISREG(st.st_mode)   ? base::FileKind::kRegular
             : S_ISDIR(st.st_mode) ? base::FileKind::kDirectory
                                   : base::FileKind::kOther;
  out.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return Failure::kNone;
}

Failure PosixFileSystem::names_like(const std::string& directory, const std::string& name,
                                    std::vector<std::string>& matches) {
  // The current directory is asked after every archive: its answers are kept.
  if (directory == ".") {
    if (current_.matches(name, matches)) return Failure::kNone;
    return open_failure(directory);
  }
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return open_failure(directory);
  matches.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (base::equal_ignoring_ascii_case(entry_name, name)) matches.emplace_back(entry_name);
  }
  const Failure f = last_failure();
  ::closedir(dir);
  return f;
}

Failure PosixFileSystem::open_read(const std::string& path, base::Handle& out) {
  int fd = -1;
  if (Failure f = open_regular(path, O_RDONLY, 0, fd); f != Failure::kNone) return f;
  if (lock_conflict(fd, /*exclusive=*/false)) {
    ::close(fd);
    return Failure::kLockViolation;
  }
  out = fd;
  return Failure::kNone;
}

Failure PosixFileSystem::open_read_write(const std::string& path, base::Handle& out) {
  int fd = -1;
  if (Failure f = open_regular(path, O_RDWR, 0, fd); f != Failure::kNone) return f;
  struct stat st {};
  // Read-only is an attribute here, as on DOS: it holds for root too.
  if (::fstat(fd, &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    return Failure::kAccessDenied;
  }
  if (lock_conflict(fd, /*exclusive=*/true)) {
    ::close(fd);
    return Failure::kLockViolation;
  }
  out = fd;
  return Failure::kNone;
}

Failure PosixFileSystem::create_file(const std::string& path, base::Handle& out) {
  return open_regular(path, O_RDWR | O_CREAT | O_EXCL, 0666, out);
}

Failure PosixFileSystem::read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(h, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return Failure::kNone;
    }
    if (errno != EINTR) return last_failure();
  }
}

Failure PosixFileSystem::write(base::Handle h, const char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(h, buffer + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing more taken: after a partial write that is a short write.
    if (n == 0) return Failure::kDiskFull;
    const Failure f = last_failure();
    return (done > 0 && f == Failure::kOther) ? Failure::kDiskFull : f;
  }
  return Failure::kNone;
}

Failure PosixFileSystem::size(base::Handle h, std::uint64_t& out) {
  struct stat st {};
  if (::fstat(h, &st) != 0) return last_failure();
  out = static_cast<std::uint64_t>(st.st_size);
  return Failure::kNone;
}

Failure PosixFileSystem::seek(base::Handle h, std::uint64_t position) {
  if (::lseek(h, static_cast<off_t>(position), SEEK_SET) < 0) return last_failure();
  return Failure::kNone;
}

Failure PosixFileSystem::close(base::Handle h) {
  // Never retried: the descriptor is gone whatever close answers.
  if (::close(h) == 0 || errno == EINTR) return Failure::kNone;
  return last_failure();
}

Failure PosixFileSystem::remove_file(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return Failure::kNone;
  return open_failure(path);
}

bool PosixFileSystem::names_are_utf8() { return locale_is_utf8(); }

}  // namespace host
