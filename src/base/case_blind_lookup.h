// The case-blind lookup: a name that finds nothing as given is matched part
// by part against the directories, ignoring the case of A-Z, the first
// match in byte order winning, so that the answer is the same every time.
#pragma once

#include <optional>
#include <string>

#include "base/system_ports.h"

namespace base {

// The path of an existing entry that the system path denotes ignoring case;
// the path unchanged when it exists as given or when no match is found.
// When it exists as given, *as_given (if asked for) becomes its status.
std::string resolve_case(FileSystem& fs, const std::string& path, std::optional<FileStatus>* as_given = nullptr);

}  // namespace base
