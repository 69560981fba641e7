// The one place where errno becomes a failure kind of the base layer.
#pragma once

#include "base/system_ports.h"

namespace host {

base::Failure failure_from_errno(int error);

}  // namespace host
