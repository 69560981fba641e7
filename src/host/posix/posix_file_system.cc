#include "host/posix/posix_file_system.h"

#include "host/posix/locale.h"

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
#include "host/posix/failure.h"
#include "host/posix/system_calls.h"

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

// Does anyone hold a lock on the file that conflicts with one of this kind?
// Both lock families are asked, as outside tools use either.
bool flock_conflict(int fd, bool exclusive) {
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::flock(fd, LOCK_UN);
  return false;
}

bool read_lock_conflict(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  // The probe of a fresh open file description conflicts with every record
  // lock another owner holds: the classic ones of every process and the
  // open-file-description ones, even within this process. A kernel without
  // the latter (before 3.15) is asked the classic way.
  if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) {
    if (probe.l_type != F_UNLCK) return true;
  } else if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
    return true;
  }
  return flock_conflict(fd, /*exclusive=*/false);
}

// The write lock that an appending handle holds from its opening to its
// closing, so that a second run in the same directory is refused at its
// opening: an open-file-description lock on the whole file, which conflicts
// with every other one, in this process too, and with the record locks of
// other processes, whose probes then refuse their openings in turn.
bool take_write_lock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
  return !flock_conflict(fd, /*exclusive=*/true);
}

// A handle opened for appending, checked and locked.
// Every handle this file system hands out is a descriptor.
int descriptor(base::Handle handle) { return static_cast<int>(handle); }

Failure locked_for_append(int fd, base::Handle& out) {
  struct stat st {};
  // Read-only is an attribute here, as on DOS: it holds for root too.
  if (system_calls().fstat(fd, &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    system_calls().close(fd);
    return Failure::kAccessDenied;
  }
  if (!take_write_lock(fd)) {
    system_calls().close(fd);
    return Failure::kLockViolation;
  }
  out = fd;
  return Failure::kNone;
}

// The kernel's own limit on the links of one lookup.
constexpr int kMaxLinkHops = 40;

// A directory held open (O_PATH) while a name in it is opened, so that the
// target of a link found there is looked up from that very directory.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  ~HeldDirectory() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  int fd() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }

  // Takes the directory part of path, looked up from this directory, and
  // gives the last part in name ("." for a path ending in '/').
  Failure enter(const std::string& path, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
      name = path;
      return Failure::kNone;
    }
    name = path.substr(slash + 1);
    if (name.empty()) name = ".";
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::openat(this->fd(), parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Failure::kPathNotFound : last_failure();
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Failure::kNone;
  }

 private:
  int fd_ = -1;
};

// When name in dir is a symbolic link: its owner and its target, read
// through a descriptor of the link itself, so that what is checked is what
// is followed. False when name is no link (any more).
bool read_link(int dir, const std::string& name, uid_t& owner, std::string& target) {
  const int fd = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool link = ::fstatat(fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  if (link) {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlinkat(fd, "", buffer.data(), buffer.size());
    link = n > 0 && static_cast<std::size_t>(n) < buffer.size();
    if (link) target.assign(buffer.data(), static_cast<std::size_t>(n));
    owner = st.st_uid;
  }
  ::close(fd);
  return link;
}

// Opens the file that path names. The kernel never follows a link in the
// file's own place (O_NOFOLLOW); such a link is taken here, hop by hop, only
// when links allows it and the running user owns that very link. A link
// swapped in after a check is never what gets followed: each hop's target is
// read from the link that was checked, and opened with O_NOFOLLOW again.
Failure open_no_foreign_link(const std::string& path, int flags, mode_t mode, base::Links links, int& out) {
  HeldDirectory dir;
  std::string name;
  if (Failure f = dir.enter(path, name); f != Failure::kNone) return f;
  for (int hop = 0;; ++hop) {
    int fd;
    do {
      fd = system_calls().openat(dir.fd(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      out = fd;
      return Failure::kNone;
    }
    // ELOOP: the name is a link; EEXIST, when creating: it may be one.
    const int error = errno;
    if (error != ELOOP && !(error == EEXIST && (flags & O_EXCL))) {
      return error == ENOENT ? Failure::kFileNotFound : failure_from_errno(error);
    }
    uid_t owner = 0;
    std::string target;
    if (!read_link(dir.fd(), name, owner, target)) {
      if (error == EEXIST) return Failure::kAlreadyExists;
      if (hop < kMaxLinkHops) continue;  // it was a link a moment ago: look again
      return failure_from_errno(ELOOP);
    }
    if (links == base::Links::kNone) return Failure::kFileNotFound;
    if (owner != ::geteuid()) return Failure::kAccessDenied;
    if (hop == kMaxLinkHops) return failure_from_errno(ELOOP);
    if (Failure f = dir.enter(target, name); f != Failure::kNone) return f;
  }
}

// Opens a regular file and makes it blocking again (O_NONBLOCK only keeps a
// FIFO from stalling the open).
Failure open_regular(const std::string& path, int flags, mode_t mode, base::Links links, int& out) {
  int fd = -1;
  if (Failure f = open_no_foreign_link(path, flags, mode, links, fd); f != Failure::kNone) return f;
  struct stat st {};
  // A file that nobody may read is refused for root too, as for any user.
  if (system_calls().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) {
    system_calls().close(fd);
    return Failure::kAccessDenied;
  }
  // F_SETFL takes only the status flags that can change: those the caller
  // asked for, without the O_NONBLOCK added here.
  ::fcntl(fd, F_SETFL, flags);
  out = fd;
  return Failure::kNone;
}

}  // namespace

Failure read_current_directory(std::vector<char>& buffer, std::string& out) {
  if (buffer.empty()) buffer.resize(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      out.assign(buffer.data());
      return Failure::kNone;
    }
    if (errno != ERANGE) return last_failure();
    buffer.resize(buffer.size() * 2);
  }
}

Failure PosixFileSystem::current_directory(std::string& out) {
  if (known_directory_) {
    out = *known_directory_;
    return Failure::kNone;
  }
  const Failure f = read_current_directory(directory_name_, out);
  if (f == Failure::kNone && changes_ == DirectoryChanges::kOnlyHere) known_directory_ = out;
  return f;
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
  if (system_calls().chdir(path.c_str()) == 0) {
    current_.forget();
    known_directory_.reset();
    return Failure::kNone;
  }
  return last_failure();
}

Failure PosixFileSystem::status(const std::string& path, base::FileStatus& out) {
  // The name itself first: only a link needs a second look, at where it
  // leads. A name that cannot be looked at fails the same way followed.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return open_failure(path);
  const bool link = S_ISLNK(st.st_mode);
  if (link && ::stat(path.c_str(), &st) != 0) return open_failure(path);
  out.link = link;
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

Failure PosixFileSystem::open_read(const std::string& path, base::Links links, base::Handle& out) {
  int fd = -1;
  if (Failure f = open_regular(path, O_RDONLY, 0, links, fd); f != Failure::kNone) return f;
  if (read_lock_conflict(fd)) {
    system_calls().close(fd);
    return Failure::kLockViolation;
  }
  out = fd;
  return Failure::kNone;
}

Failure PosixFileSystem::open_append(const std::string& path, base::Handle& out) {
  int fd = -1;
  if (Failure f = open_regular(path, O_RDWR | O_APPEND, 0, base::Links::kTrusted, fd); f != Failure::kNone) return f;
  return locked_for_append(fd, out);
}

Failure PosixFileSystem::create_file(const std::string& path, base::Handle& out) {
  int fd = -1;
  const Failure f = open_regular(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0666, base::Links::kTrusted, fd);
  if (f != Failure::kNone) return f;
  return locked_for_append(fd, out);
}

Failure PosixFileSystem::read(base::Handle handle, char* buffer, std::size_t size, std::size_t& got){
  const int h = descriptor(handle);
  for (;;) {
    const ssize_t n = system_calls().read(h, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return Failure::kNone;
    }
    if (errno != EINTR) return last_failure();
  }
}

Failure PosixFileSystem::write(base::Handle handle, const char* buffer, std::size_t size){
  const int h = descriptor(handle);
  const Written w = write_fully(h, buffer, size);
  if (w.bytes == size) return Failure::kNone;
  if (w.bytes > 0) {
    // What the file took of it goes again, so that no part of a line stays:
    // it ends where this handle's writing now stands (for appending, the end
    // that O_APPEND found), less what was written.
    const off_t end = system_calls().lseek(h, 0, SEEK_CUR);
    if (end >= static_cast<off_t>(w.bytes)) system_calls().ftruncate(h, end - static_cast<off_t>(w.bytes));
  }
  // Nothing more taken, or an unnamed refusal after part of it: a short write.
  const Failure f = failure_from_errno(w.error);
  if (w.error == 0 || (w.bytes > 0 && f == Failure::kOther)) return Failure::kDiskFull;
  return f;
}

Failure PosixFileSystem::size(base::Handle handle, std::uint64_t& out){
  const int h = descriptor(handle);
  struct stat st {};
  if (system_calls().fstat(h, &st) != 0) return last_failure();
  out = static_cast<std::uint64_t>(st.st_size);
  return Failure::kNone;
}

Failure PosixFileSystem::seek(base::Handle handle, std::uint64_t position){
  const int h = descriptor(handle);
  if (system_calls().lseek(h, static_cast<off_t>(position), SEEK_SET) < 0) return last_failure();
  return Failure::kNone;
}

Failure PosixFileSystem::truncate(base::Handle handle, std::uint64_t size){
  const int h = descriptor(handle);
  if (system_calls().ftruncate(h, static_cast<off_t>(size)) != 0) return last_failure();
  return Failure::kNone;
}

Failure PosixFileSystem::close(base::Handle handle){
  const int h = descriptor(handle);
  // Never retried: the descriptor is gone whatever close answers.
  if (system_calls().close(h) == 0 || errno == EINTR) return Failure::kNone;
  return last_failure();
}

Failure PosixFileSystem::remove_file(const std::string& path) {
  if (system_calls().unlink(path.c_str()) == 0) return Failure::kNone;
  return open_failure(path);
}

bool PosixFileSystem::names_are_utf8() { return locale_is_utf8(); }

}  // namespace host
