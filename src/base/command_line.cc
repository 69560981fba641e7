/*
 * Quotes a word unless a fixed list of bytes covers it, and builds a search path by gathering
 * views of the callers' strings, then joining them with colons.
 */
#include "base/command_line.h"

#include <vector>

namespace base {
namespace {

// Bytes from 0x80 up end in the default case, so a word with accented letters gets quoted.
bool literal_for_shell(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '.': case '_': case '-': case '+': case ',': case '@': case '%': case '=':
    case '/': case ':':
      return true;
    default:
      return false;
  }
}

// Used when the environment has no PATH at all: what a login shell gets.
constexpr std::string_view kStandardPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

std::string protect_shell_word(std::string_view word) {
  // An empty word must not count as plain: unquoted, it would vanish as an argument.
  bool plain = !word.empty();
  for (char c : word) plain = plain && literal_for_shell(static_cast<unsigned char>(c));
  if (plain) return std::string(word);
  std::string out = "'";
  for (char c : word) {
    // Nothing can be escaped inside single quotes, so the quote is closed and reopened around \':
    // it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += '\'';
  return out;
}

std::string shell_search_path(std::optional<std::string_view> path_env,
                              const std::optional<std::string>& tool_dir,
                              const std::optional<std::string>& exe_dir) {
  std::vector<std::string_view> entries;
  if (tool_dir && !tool_dir->empty()) entries.push_back(*tool_dir);
  // A PATH that is set but empty does not get the standard list; it adds no entries.
  std::string_view rest = path_env ? *path_env : kStandardPath;
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') entries.push_back(entry);
    // Tested after the entry is used, so the last one counts too: "/bin::lib:/sbin" gives /bin and
    // /sbin.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (exe_dir && !exe_dir->empty()) entries.push_back(*exe_dir);
  std::string out;
  for (std::string_view e : entries) {
    if (!out.empty()) out += ':';
    out += e;
  }
  return out;
}

}  // namespace base
