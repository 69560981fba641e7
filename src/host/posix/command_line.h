// Command lines for the host's own interpreter, /bin/sh: one word protected
// so the shell takes it literally, the lines plain enough to start without
// the shell, and the search path the shell is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Unchanged when every byte is one the shell takes literally
// (A-Z a-z 0-9 . _ - + , @ % = / :), else between single quotes with each
// ' written '\''. The empty word gives ''.
std::string protect_shell_word(std::string_view word);

// The arguments /bin/sh would build from a plain line, which it would run as
// a program found on its PATH: words of bytes it takes literally, or single
// quoted as protect_shell_word writes them, separated by single blanks; the
// first a literal word that is no reserved word, no built-in of the shell
// (special or its own), no assignment and no relative path. nullopt for any
// other line: only the shell knows what it does.
std::optional<std::vector<std::string>> plain_command_words(std::string_view line);

// The PATH for the shell: the tool directory first, then the absolute
// entries of path_env (empty and relative ones dropped, so the current
// directory is never searched; a standard list when PATH is unset), then
// the directory of the executable last.
std::string shell_search_path(std::optional<std::string_view> path_env,
                              const std::optional<std::string>& tool_dir,
                              const std::optional<std::string>& exe_dir);

}  // namespace host
