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

// The current directory, then the name's parts with "." dropped and ".."
// taking away the part before it, letters upper-cased. Built in one string,
// as it is made for every file opened or deleted.
std::string full_name_of(std::string_view cwd, std::string_view rest, bool absolute) {
  std::string full;
  full.reserve((absolute ? 0 : cwd.size()) + rest.size() + 2);
  const auto append = [&](std::string_view part) { full.append(1, '/').append(part); };
  if (!absolute) for_each_part(cwd, append);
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

std::string_view without_drive(std::string_view name) {
  if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') name.remove_prefix(2);
  return name;
}

std::string system_path(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::vector<std::string_view> split_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  for_each_part(path, [&](std::string_view part) { parts.push_back(part); });
  return parts;
}

std::string join_path(const std::string& prefix, std::string_view part) {
  if (prefix.empty()) return std::string(part);
  if (prefix.back() == '/') return prefix + std::string(part);
  return prefix + "/" + std::string(part);
}

std::string_view last_part(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

ErrorCode check_name(FileSystem& fs, std::string_view name, bool wildcards_forbidden, CheckedName& out) {
  if (name.empty()) return code::kBadFileNameOrNumber;
  const std::string_view rest = without_drive(name);
  const bool absolute = !rest.empty() && is_separator(rest.front());
  std::string cwd;
  if (!absolute && fs.current_directory(cwd) != Failure::kNone) return code::kDeviceUnavailable;
  for (char c : rest) {
    if (forbidden_in_name(static_cast<unsigned char>(c), wildcards_forbidden)) return code::kBadFileName;
  }
  if (rest.empty()) return code::kBadFileName;
  out.full_name = full_name_of(cwd, rest, absolute);
  if (out.full_name.size() > kMaxFullNameLength) return code::kBadFileName;
  out.path = system_path(rest);
  return 0;
}

}  // namespace base
