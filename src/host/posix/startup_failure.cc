/*
 * Writes the failure's report and returns the failing status, whether or not the write succeeds.
 */
#include "host/posix/startup_failure.h"

#include <unistd.h>

#include "host/posix/system_calls.h"

namespace host {

int report_startup_failure(base::StartupFailure failure) {
  write_all(STDOUT_FILENO, base::startup_report(failure));
  return base::kExitFailure;
}

}  // namespace host
