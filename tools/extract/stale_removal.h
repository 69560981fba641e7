// The host's part of removing stale files: how one file goes, and how every
// spelling of a name is found when no source of names is installed.
#pragma once

#include <string>

namespace extract {

// Removes `found`, a spelling of `name` (a link is removed, never
// followed); false with a reason when it cannot be, or when a directory
// stands in the way.
bool remove_stale_file(const std::string& found, const std::string& name, std::string& error);

// Removes every file of the current directory that is `name` in any letter
// case, looking in the directory itself.
bool remove_every_spelling(const std::string& name, std::string& error);

}  // namespace extract
