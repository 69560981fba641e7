// The one place where a Windows error code (GetLastError) becomes a failure
// kind of the ports.
#pragma once

#include <cstdint>

#include "base/system_ports.h"

namespace host::windows {

base::Failure failure_of(std::uint32_t error);
// failure_of(GetLastError()).
base::Failure last_failure();

}  // namespace host::windows
