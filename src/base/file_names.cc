#include "base/file_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/errors.h"

namespace base {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// take(part) for each non-empty part between separators, in order.
template <typename Take>
void for_each_part(std::string_view path, Take&& take) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) take(path.substr(start, i - start));
      start = i + 1;
    }
  }
}

// The parts of prefix (the current directory, a drive, or nothing), then
// the name's parts with "." dropped and ".." taking away the part before it,
// letters upper-cased. Built in one string, as it is made for every file
// opened or deleted.
std::string full_name_of(std::string_view prefix, std::string_view rest) {
  std::string full;
  full.reserve(prefix.size() + rest.size() + 2);
  const auto append = [&](std::string_view part) { full.append(1, '/').append(part); };
  for_each_part(prefix, append);
  for_each_part(rest, [&](std::string_view part) {
    if (part == ".") return;
    if (part == "..") {
      if (!full.empty()) full.resize(full.rfind('/'));
      return;
    }
    append(part);
  });
  if (full.empty()) full = "/";
  for (char& c : full) c = ascii_upper(c);
  return full;
}

// A leading drive letter and colon, or nothing.
std::string_view drive_of(std::string_view name) {
  return name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':' ? name.substr(0, 2) : std::string_view();
}

bool forbidden_in_name(unsigned char c, bool wildcards_forbidden) {
  if (c < 0x20) return true;
  switch (c) {
    case '*': case '?':
      return wildcards_forbidden;
    case '"': case '+': case ',': case ':': case ';': case '<': case '=': case '>':
    case '[': case ']': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string system_path(std::string_view name, const NameRules& rules) {
  const std::string_view drive = drive_of(name);
  std::string out(rules.drives ? drive : std::string_view());
  out.append(name.substr(drive.size()));
  for (char& c : out) {
    if (is_separator(c)) c = rules.separator;
  }
  return out;
}

std::vector<std::string_view> split_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  for_each_part(path, [&](std::string_view part) { parts.push_back(part); });
  return parts;
}

std::string join_path(const std::string& prefix, std::string_view part, char separator) {
  if (prefix.empty()) return std::string(part);
  if (prefix.back() == separator) return prefix + std::string(part);
  return prefix + separator + std::string(part);
}

std::string_view last_part(std::string_view path, char separator) {
  const std::size_t last = path.find_last_of(separator);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

ErrorCode check_name(FileSystem& fs, std::string_view name, bool wildcards_forbidden, CheckedName& out) {
  if (name.empty()) return code::kBadFileNameOrNumber;
  const NameRules rules = fs.name_rules();
  const std::string_view drive = drive_of(name);
  const std::string_view rest = name.substr(drive.size());
  const bool rooted = !rest.empty() && is_separator(rest.front());
  const bool own_drive = rules.drives && !drive.empty();
  // The full name starts from the current directory unless the name is
  // rooted; on a host with drives, a rooted name without one starts from
  // the current directory's drive, a name with one from that drive.
  std::string cwd;
  if (!own_drive && (!rooted || rules.drives) && fs.current_directory(cwd) != Failure::kNone) {
    return code::kDeviceUnavailable;
  }
  for (char c : rest) {
    if (forbidden_in_name(static_cast<unsigned char>(c), wildcards_forbidden)) return code::kBadFileName;
  }
  if (rest.empty()) return code::kBadFileName;
  std::string_view prefix = cwd;
  if (own_drive) {
    prefix = drive;
  } else if (rooted) {
    prefix = rules.drives ? drive_of(cwd) : std::string_view();
  }
  out.full_name = full_name_of(prefix, rest);
  if (out.full_name.size() > rules.max_full_name) return code::kBadFileName;
  out.path = system_path(name, rules);
  return 0;
}

}  // namespace base
