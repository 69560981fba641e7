// Command lines for the host's own interpreter, /bin/sh: one word protected
// so the shell takes it literally, and the search path the shell is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Unchanged when every byte is one the shell takes literally
// (A-Z a-z 0-9 . _ - + , @ % = / :), else between single quotes with each
// ' written '\''. The empty word gives ''.
std::string protect_shell_word(std::string_view word);

// The PATH for the shell: the tool directory first, then the absolute
// entries of path_env (empty and relative ones dropped, so the current
// directory is never searched; a standard list when PATH is unset), then
// the directory of the executable last.
std::string shell_search_path(std::optional<std::string_view> path_env,
                              const std::optional<std::string>& tool_dir,
                              const std::optional<std::string>& exe_dir);

}  // namespace base
