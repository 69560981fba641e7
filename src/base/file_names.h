// File names as the file module takes them: a leading drive letter and colon
// (dropped where the host has no drives), both separators allowed, the
// characters a name may not hold, and the full name that tells whether two
// names denote the same file. What the host decides is its NameRules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/system_ports.h"

namespace base {

// The name as the system takes it: a leading drive letter and colon kept
// where the host has drives and dropped where it has none, both separators
// written as the host's.
std::string system_path(std::string_view name, const NameRules& rules);

// The non-empty parts between separators ('/' or '\').
std::vector<std::string_view> split_parts(std::string_view path);

// prefix, the host's separator, part (the separator never doubled; an
// empty prefix gives the part).
std::string join_path(const std::string& prefix, std::string_view part, char separator);

// The last part of a system path, after the host's last separator.
std::string_view last_part(std::string_view path, char separator);

struct CheckedName {
  std::string path;       // for the system
  std::string full_name;  // for comparing with the FileTable
};

// The name checks that OpenFile and DeleteFile make first, in this order:
// an empty name fails with 52; a relative name when the current directory
// cannot be had with 68; a control character, a wildcard (when
// wildcards_forbidden), '"' or one of +,:;<=>[]| with 64, and so does a
// full name past the host's limit (a DOS full name had at most 129 bytes). Gives the code, or 0 with the
// checked name in out.
ErrorCode check_name(FileSystem& fs, std::string_view name, bool wildcards_forbidden, CheckedName& out);

}  // namespace base
