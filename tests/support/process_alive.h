// Whether a process still runs, read from /proc: running or sleeping, not
// gone and not a zombie waiting for its reaper.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/test_files.h"

namespace support {

inline bool process_alive(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat.size()) return false;
  const char state = stat[paren + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace support
