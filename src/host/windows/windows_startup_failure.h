// Failures before the listing builder runs, on Windows: the report written
// straight to standard output, no location, no key prompt.
#pragma once

#include "base/run_end.h"

namespace host::windows {

// Writes CR LF, the message, CR LF to standard output; returns the exit
// status, a failure.
int report_startup_failure(base::StartupFailure failure);

}  // namespace host::windows
