// The files in the current directory that a case-blind reader would take
// for a name: every one whose name equals it ignoring the case of A-Z. The
// dispatch relies on finding none of them when an archive holds no such
// member, so a stale one, or a link under such a name, is removed first.
#pragma once

#include <string>
#include <vector>

namespace extract {

// Removes every file of that name in any letter case; a link is removed,
// never followed. Returns false with a reason when one cannot be removed,
// or when a directory holds the name exactly (nothing could be written).
bool remove_stale(const std::string& name, std::string& error);

// Where the names of the current directory come from. By default
// remove_stale looks in the directory itself at every call; a caller that
// runs many calls may keep the names and install its own source.
class DirectoryNames {
 public:
  virtual ~DirectoryNames() = default;
  // Every entry of the current directory equal to name ignoring the case of
  // A-Z, in no order; false (errno set) when the directory cannot be read.
  virtual bool matches(const std::string& name, std::vector<std::string>& out) = 0;
};

// remove_stale takes the names from `names` from now on; nullptr gives the
// directory itself back. The source stays the caller's.
void take_names_from(DirectoryNames* names);

}  // namespace extract
