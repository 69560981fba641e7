// The POSIX host: its ends of a run, and the exit status of a break.
#pragma once

#include "base/system_ports.h"

namespace host {

// A break ends the run as a shell reports an interrupted job (128 + SIGINT).
inline constexpr int kExitInterrupted = 130;

class PosixEnds final : public base::EndPort {
 public:
  int break_status() override { return kExitInterrupted; }
  // SIGTERM, SIGHUP or SIGINT, recorded by the end signal handlers.
  int pending_end_request() override;
};

}  // namespace host
