// The Windows host: its ends of a run, as on Linux by their statuses.
#pragma once

#include "base/system_ports.h"

namespace host::windows {

// A break ends the run with the status a shell on Linux reports for an
// interrupted job, so that scripts read both hosts alike.
inline constexpr int kExitInterrupted = 130;

class WindowsEnds final : public base::EndPort {
 public:
  int break_status() override { return kExitInterrupted; }
  // The console's close, a logoff or a shutdown, recorded by the control
  // handler (console_control.h).
  int pending_end_request() override;
};

}  // namespace host::windows
