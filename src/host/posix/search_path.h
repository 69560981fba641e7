// A search path as PATH holds it: entries separated by ':', the empty ones
// kept (the shell reads them as the current directory, which we never
// search).
#pragma once

#include <string_view>
#include <vector>

namespace host {

// Every entry of path, in order; "" gives one empty entry.
inline std::vector<std::string_view> search_path_entries(std::string_view path) {
  std::vector<std::string_view> entries;
  for (;;) {
    const std::size_t colon = path.find(':');
    entries.push_back(path.substr(0, colon));
    if (colon == std::string_view::npos) return entries;
    path.remove_prefix(colon + 1);
  }
}

// An entry that names a directory by its absolute name.
inline bool absolute_entry(std::string_view entry) { return !entry.empty() && entry.front() == '/'; }

}  // namespace host
