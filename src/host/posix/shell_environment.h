// The environment that /bin/sh hands on to a program it starts, from the
// one it was given: what a direct start of a plain line must give that
// program too, so that starting it without the shell changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// Only NAME=value entries whose name the shell can hold ([A-Za-z_] then
// [A-Za-z0-9_]), the last entry of a name winning; PWD kept when it is an
// absolute name of the current directory, else set to the directory's
// path. nullopt where the shell does more than that: env sets IFS, OPTIND
// or PPID (which it resets, or refuses to start over), or the current
// directory has no name.
std::optional<std::vector<std::string>> shell_environment(const std::vector<std::string>& env);

}  // namespace host
