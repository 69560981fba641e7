// Failures before the listing builder runs (std::bad_alloc while setting up,
// any other failure of the set-up): the report written straight to standard
// output in the host's form, no location, no key prompt.
#pragma once

#include "base/run_end.h"

namespace host {

// Writes CR LF, the message, CR LF to standard output; returns the exit
// status, a failure.
int report_startup_failure(base::StartupFailure failure);

}  // namespace host
