#include "host/posix/command_line.h"

#include <algorithm>
#include <iterator>

#include "host/posix/search_path.h"

namespace host {
namespace {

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

// First words that the shell does not look up on its PATH: its reserved
// words, its special built-ins and the built-ins of its own. Those of the
// usual /bin/sh of Debian (dash) and of bash, so that a host whose /bin/sh
// is bash is covered too. Only words made of literal bytes can match.
constexpr std::string_view kShellOwnWords[] = {
    // reserved words
    "case", "coproc", "do", "done", "elif", "else", "esac", "fi", "for", "function", "if", "in",
    "select", "then", "time", "until", "while",
    // special built-ins
    ".", ":", "break", "continue", "eval", "exec", "exit", "export", "readonly", "return", "set",
    "shift", "times", "trap", "unset",
    // built-ins of dash
    "alias", "bg", "cd", "chdir", "command", "echo", "false", "fg", "getopts", "hash", "jobs",
    "kill", "local", "printf", "pwd", "read", "test", "true", "type", "ulimit", "umask", "unalias",
    "wait",
    // built-ins of bash alone
    "bind", "builtin", "caller", "compgen", "complete", "compopt", "declare", "dirs", "disown",
    "enable", "fc", "help", "history", "let", "logout", "mapfile", "popd", "pushd", "readarray",
    "shopt", "source", "suspend", "typeset",
};

bool shell_runs_itself(std::string_view word) {
  return std::find(std::begin(kShellOwnWords), std::end(kShellOwnWords), word) != std::end(kShellOwnWords);
}

// One word of a plain line from `at`: literal bytes, or the quoted form of
// protect_shell_word ('...' pieces joined by \'). Moves `at` past it.
std::optional<std::string> plain_word(std::string_view line, std::size_t& at, bool& quoted) {
  std::string word;
  quoted = at < line.size() && line[at] == '\'';
  if (!quoted) {
    const std::size_t start = at;
    while (at < line.size() && literal_for_shell(static_cast<unsigned char>(line[at]))) ++at;
    if (at == start) return std::nullopt;
    word.assign(line.substr(start, at - start));
  } else {
    for (;;) {
      const std::size_t close = line.find('\'', at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(line.substr(at + 1, close - at - 1));
      at = close + 1;
      if (line.substr(at, 3) != "\\''") break;
      word += '\'';
      at += 2;
    }
  }
  if (at < line.size() && line[at] != ' ') return std::nullopt;
  return word;
}

// Used when the environment has no PATH at all: what a login shell gets.
constexpr std::string_view kStandardPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

std::string protect_shell_word(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word) plain = plain && literal_for_shell(static_cast<unsigned char>(c));
  if (plain) return std::string(word);
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += '\'';
  return out;
}

std::optional<std::vector<std::string>> plain_command_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    bool quoted = false;
    std::optional<std::string> word = plain_word(line, at, quoted);
    if (!word) return std::nullopt;
    if (words.empty()) {
      // A relative path would be run from the current directory; an
      // assignment or a word the shell knows is not a program of its PATH.
      const bool relative_path = word->find('/') != std::string::npos && word->front() != '/';
      if (quoted || relative_path || word->find('=') != std::string::npos || shell_runs_itself(*word)) {
        return std::nullopt;
      }
    }
    words.push_back(std::move(*word));
    if (at == line.size()) return words;
    ++at;  // the one blank between two words
  }
}

std::string shell_search_path(std::optional<std::string_view> path_env,
                              const std::optional<std::string>& tool_dir,
                              const std::optional<std::string>& exe_dir) {
  std::vector<std::string_view> entries;
  if (tool_dir && !tool_dir->empty()) entries.push_back(*tool_dir);
  for (const std::string_view entry : search_path_entries(path_env ? *path_env : kStandardPath)) {
    if (absolute_entry(entry)) entries.push_back(entry);
  }
  if (exe_dir && !exe_dir->empty()) entries.push_back(*exe_dir);
  std::string out;
  for (std::string_view e : entries) {
    if (!out.empty()) out += ':';
    out += e;
  }
  return out;
}

}  // namespace host
