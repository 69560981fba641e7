// What each start of a child process needs, for the host's command starts
// and its resident extractor alike: the argument and environment vectors
// as exec takes them, and the wait for the child's end.
#pragma once

#include <errno.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "host/posix/system_calls.h"

namespace host {

// `strings` as the null-ended vector of pointers that exec takes; they
// point into `strings`, which must outlive them.
inline std::vector<char*> exec_pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Waits for the child `pid` to end (an interrupted wait is retried): its
// wait status, 0 when it cannot be waited for.
inline int reap(pid_t pid) {
  int status = 0;
  while (system_calls().waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

}  // namespace host
