/*
 * Settles an existing path with a single status call, and otherwise rebuilds it from the left: the
 * prefix found so far is the directory searched for the next part.
 */
#include "base/case_blind_lookup.h"

#include <optional>
#include <vector>

#include "base/file_names.h"

namespace base {

CaseBlindName resolve_case(FileSystem& fs, const std::string& path) {
  CaseBlindName out;
  out.as_given = fs.status(path, out.status);
  if (out.as_given == Failure::kNone) {
    out.path = path;
    return out;
  }
  FileStatus status;
  const std::vector<std::string_view> parts = split_parts(path);
  const char separator = fs.name_rules().separator;
  std::string prefix = (!path.empty() && path.front() == separator) ? std::string(1, separator) : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string exact = join_path(prefix, part, separator);
    // The path as given has just been looked at.
    const bool known_missing = exact == path;
    if (part == "." || part == ".." || (!known_missing && fs.status(exact, status) == Failure::kNone)) {
      prefix = std::move(exact);
      continue;
    }
    std::vector<std::string> names;
    std::optional<std::string> best;
    // A relative path starts with an empty prefix, so its first part is looked for in ".".
    if (fs.names_like(prefix.empty() ? "." : prefix, std::string(part), names) == Failure::kNone) {
      for (const std::string& entry : names) {
        // Names that cannot beat the best are dropped before their status is asked. A part with
        // more after it must be a directory: for "ab/x", a file "AB" is passed over and a
        // directory "Ab" taken.
        if (best && entry >= *best) continue;
        if (!last && (fs.status(join_path(prefix, entry, separator), status) != Failure::kNone ||
                      status.kind != FileKind::kDirectory)) {
          continue;
        }
        best = entry;
      }
    }
    // Without a match the part stays as typed and the walk goes on.
    prefix = best ? join_path(prefix, *best, separator) : std::move(exact);
  }
  out.path = std::move(prefix);
  return out;
}

}  // namespace base
