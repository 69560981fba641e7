#include "host/posix/directory_index.h"

#include <dirent.h>
#include <errno.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "host/posix/system_calls.h"

namespace host {
namespace {

constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

std::string folded(std::string_view name) { return base::ascii_upper(name); }

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Every entry of the current directory equal to the folded name.
bool scan(const std::string& want, std::vector<std::string>& out) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return false;
  out.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() == want.size() && name != "." && name != ".." && folded(name) == want) {
      out.emplace_back(name);
    }
  }
  const int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0;
}

}  // namespace

DirectoryIndex::~DirectoryIndex() {
  if (inotify_ >= 0) ::close(inotify_);
}

void DirectoryIndex::forget() {
  kept_.clear();
  stamped_ = false;
  if (watch_ >= 0) ::inotify_rm_watch(inotify_, watch_);
  watch_ = -1;
  if (inotify_ >= 0) {
    // Events of the old directory still queued are of no use.
    bool any = false;
    drain(any);
  }
}

bool DirectoryIndex::watching() {
  if (unusable_) return false;
  if (inotify_ < 0) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
      unusable_ = true;
      return false;
    }
  }
  if (watch_ < 0) {
    watch_ = ::inotify_add_watch(inotify_, ".", kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watch_ < 0) return false;
  }
  return true;
}

bool DirectoryIndex::current_stamp(Stamp& out) const {
  struct stat st {};
  if (::stat(".", &st) != 0) return false;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.modified = st.st_mtim;
  out.changed = st.st_ctim;
  return true;
}

void DirectoryIndex::apply(std::string_view entry, bool present) {
  const auto it = kept_.find(folded(entry));
  if (it == kept_.end()) return;
  std::vector<std::string>& names = it->second;
  const auto at = std::find(names.begin(), names.end(), entry);
  if (present && at == names.end()) names.emplace_back(entry);
  if (!present && at != names.end()) names.erase(at);
}

bool DirectoryIndex::drain(bool& any) {
  alignas(inotify_event) char buffer[16384];
  bool trusted = true;
  for (;;) {
    const ssize_t got = system_calls().read(inotify_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    any = true;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        trusted = false;
        continue;
      }
      // Events of a watch given up before (its IN_IGNORED among them).
      if (event->wd != watch_) continue;
      if (event->mask & kSelfEvents) {
        trusted = false;
        continue;
      }
      if (event->len == 0) continue;
      const std::string_view entry(event->name, ::strnlen(event->name, event->len));
      apply(entry, (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0);
    }
  }
  return trusted;
}

bool DirectoryIndex::matches(std::string_view name, std::vector<std::string>& out) {
  const std::string want = folded(name);
  if (!watching()) return scan(want, out);

  // Answers kept so far hold when every change since was reported: the
  // events say so, and a directory that changed without any event (a file
  // system that does not report, or a change racing this check) is read
  // again.
  bool any = false;
  bool trusted = drain(any);
  Stamp now;
  if (!current_stamp(now)) return scan(want, out);
  const bool same_directory = !stamped_ || (now.device == stamp_.device && now.inode == stamp_.inode);
  const bool unchanged = same_time(now.modified, stamp_.modified) && same_time(now.changed, stamp_.changed);
  if (!trusted || !same_directory || (!any && !unchanged)) {
    kept_.clear();
    if (!trusted || !same_directory) {
      forget();
      if (!watching()) return scan(want, out);
    }
  }
  stamp_ = now;
  stamped_ = true;

  const auto it = kept_.find(want);
  if (it != kept_.end()) {
    out = it->second;
    return true;
  }
  // Watching began before this read, so no change made during it is lost.
  std::vector<std::string> found;
  if (!scan(want, found)) return false;
  out = found;
  kept_.emplace(want, std::move(found));
  return true;
}

}  // namespace host
