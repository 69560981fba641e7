// The names of the current directory that equal a wanted name ignoring the
// case of A-Z, kept up to date by inotify so that looking for a missing
// "file_id.diz" after every archive does not read a directory of thousands
// of archives each time. Anything it cannot vouch for is read afresh.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class DirectoryIndex {
 public:
  DirectoryIndex() = default;
  ~DirectoryIndex();
  DirectoryIndex(const DirectoryIndex&) = delete;
  DirectoryIndex& operator=(const DirectoryIndex&) = delete;

  // The entries of the current directory equal to name ignoring A-Z case,
  // in no order; false (errno set) when the directory cannot be read.
  bool matches(std::string_view name, std::vector<std::string>& out);

  // The current directory has changed: nothing kept is known any more.
  void forget();

  // The descriptor it keeps open between look-ups (-1: none yet), for a
  // caller that closes every other descriptor left open.
  int descriptor() const { return inotify_; }

 private:
  struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    timespec modified{};
    timespec changed{};
  };

  bool watching();
  // Applies the events that arrived; false when the kept answers cannot be
  // trusted any more (lost events, the directory itself gone or moved).
  bool drain(bool& any);
  void apply(std::string_view entry, bool present);
  bool current_stamp(Stamp& out) const;

  int inotify_ = -1;
  int watch_ = -1;
  bool unusable_ = false;  // inotify cannot be had: read the directory every time
  Stamp stamp_;
  bool stamped_ = false;
  // Folded wanted name -> the entries that match it.
  std::map<std::string, std::vector<std::string>> kept_;
};

}  // namespace host
