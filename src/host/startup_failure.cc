/*
 * Sends the report for a startup failure to standard output, resuming after short writes and
 * EINTR; any other write failure drops the rest, and the exit code stays the same.
 */
#include "host/startup_failure.h"

#include <errno.h>
#include <unistd.h>

namespace host {

int report_startup_failure(base::StartupFailure failure) {
  const std::string bytes = base::startup_report(failure);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  return base::kExitFailure;
}

}  // namespace host
