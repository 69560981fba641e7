/*
 * Reports a startup failure on standard output; a failed write leaves the status unchanged.
 */
#include "host/windows/windows_startup_failure.h"

#include "host/windows/windows_streams.h"

namespace host::windows {

int report_startup_failure(base::StartupFailure failure) {
  write_standard_output(base::startup_report(failure));
  return base::kExitFailure;
}

}  // namespace host::windows
