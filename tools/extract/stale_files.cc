/*
 * Takes the spellings of a name from the installed source, or from a directory search without one,
 * and stops at the first that cannot be removed.
 */
#include "stale_files.h"

#include "stale_removal.h"

namespace extract {

namespace {

DirectoryNames* installed_names = nullptr;

}  // namespace

void take_names_from(DirectoryNames* names) { installed_names = names; }

bool remove_stale(const std::string& name, std::string& error) {
  if (installed_names == nullptr) return remove_every_spelling(name, error);
  std::vector<std::string> found;
  // If the source cannot be read, only the exact spelling is tried.
  if (!installed_names->matches(name, found)) return remove_stale_file(name, name, error);
  for (const std::string& f : found) {
    if (!remove_stale_file(f, name, error)) return false;
  }
  return true;
}

}  // namespace extract
