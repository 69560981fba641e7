/*
 * Works out the environment in two steps: one pass over env filters the entries and merges
 * duplicates into out, then PWD is checked against the real current directory and replaced or
 * added if needed. The result therefore depends on the process's current directory at the time of
 * the call.
 */
#include "host/posix/shell_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace host {
namespace {

bool name_start(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool name_byte(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

// The length of the NAME in NAME=value, 0 when the entry is no variable the
// shell would keep.
std::size_t name_length(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  // "=x", "1A=x" and an entry without '=' all give 0; later '=' signs belong to the value.
  if (equals == 0 || equals == std::string_view::npos || !name_start(entry[0])) return 0;
  for (std::size_t i = 1; i < equals; ++i) {
    if (!name_byte(entry[i])) return 0;
  }
  return equals;
}

bool names_current_directory(const std::string& path) {
  // Compared by device and inode, so a path through a symbolic link counts as well.
  struct stat there {}, here {};
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &there) == 0 &&
         ::stat(".", &here) == 0 && there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

}  // namespace

std::optional<std::vector<std::string>> shell_environment(const std::vector<std::string>& env) {
  std::vector<std::string> out;
  out.reserve(env.size() + 1);
  std::optional<std::size_t> pwd_at;
  for (const std::string& entry : env) {
    const std::size_t n = name_length(entry);
    if (n == 0) continue;
    const std::string_view name = std::string_view(entry).substr(0, n);
    if (name == "IFS" || name == "OPTIND" || name == "PPID") return std::nullopt;
    bool replaced = false;
    for (std::string& kept : out) {
      // The '=' test keeps A from matching AB=1. The later value takes the earlier place: A=1,
      // B=2, A=3 becomes A=3, B=2.
      if (kept.size() > n && kept[n] == '=' && kept.compare(0, n, name) == 0) {
        kept = entry;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(entry);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].starts_with("PWD=")) pwd_at = i;
  }
  if (pwd_at && names_current_directory(out[*pwd_at].substr(4))) return out;
  // Given a null buffer, getcwd allocates one, which is freed once copied.
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return std::nullopt;
  std::string pwd = std::string("PWD=") + cwd;
  ::free(cwd);
  if (pwd_at) out[*pwd_at] = std::move(pwd);
  else out.push_back(std::move(pwd));
  return out;
}

}  // namespace host
