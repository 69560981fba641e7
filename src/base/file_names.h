// File names as the file module takes them: a leading drive letter and colon
// dropped (this host has no drives), both separators allowed, the characters
// a name may not hold, and the full name that tells whether two names
// denote the same file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/system_ports.h"

namespace base {

// The host's path limit (PATH_MAX): a DOS full name had at most 129 bytes.
inline constexpr std::size_t kMaxFullNameLength = 4096;

// The name without a leading drive letter and colon.
std::string_view without_drive(std::string_view name);

// The name as the system takes it: both separators become '/'.
std::string system_path(std::string_view name);

// The non-empty parts between separators ('/' or '\').
std::vector<std::string_view> split_parts(std::string_view path);

// prefix, a '/', part (no '/' doubled; an empty prefix gives the part).
std::string join_path(const std::string& prefix, std::string_view part);

// The last part of a system path.
std::string_view last_part(std::string_view path);

struct CheckedName {
  std::string path;       // for the system
  std::string full_name;  // for comparing with the FileTable
};

// The name checks that OpenFile and DeleteFile make first, in this order:
// an empty name fails with 52; a relative name when the current directory
// cannot be had with 68; a control character, a wildcard (when
// wildcards_forbidden), '"' or one of +,:;<=>[]| with 64, and so does a
// full name past kMaxFullNameLength bytes. Gives the code, or 0 with the
// checked name in out.
ErrorCode check_name(FileSystem& fs, std::string_view name, bool wildcards_forbidden, CheckedName& out);

}  // namespace base
