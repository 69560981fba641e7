// The case-blind lookup: a name that finds nothing as given is matched part
// by part against the directories, ignoring the case of A-Z, the first
// match in byte order winning, so that the answer is the same every time.
#pragma once

#include <string>

#include "base/system_ports.h"

namespace base {

struct CaseBlindName {
  // The path of an existing entry that the system path denotes ignoring
  // case; the path unchanged when it exists as given or when no match is
  // found.
  std::string path;
  // What the status of the path as given answered, and the status itself
  // when that is kNone: a caller that would look again at an unchanged path
  // has the answer already.
  Failure as_given = Failure::kNone;
  FileStatus status;
};

CaseBlindName resolve_case(FileSystem& fs, const std::string& path);

}  // namespace base
