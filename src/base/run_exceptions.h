// The exceptions that leave a step or a whole run early. A raised error code
// (RaisedError, errors.h) ends the failing step; these end more:
//   UntrappedFailure  a code no trap takes: the run ends with the report;
//   GoToFinish        a trap resumed at Finish: the steps unwind to it;
//   BreakTyped        Ctrl-C or Ctrl-Break at a reply: the run ends;
//   EndSignal         an end request from outside (on POSIX SIGTERM, SIGHUP
//                     or SIGINT): the run ends with files and terminal put
//                     in order;
//   CommandInterrupted  the operator interrupted an outside command: the
//                     run ends after it, as for an end request.
#pragma once

#include "base/errors.h"
#include "base/location.h"

namespace base {

// with_location is false for start-up and memory-management conditions,
// which are reported without one.
struct UntrappedFailure {
  ErrorCode code;
  Location where;
  bool with_location = true;
};

// Thrown by a ResumeAt Finish through the steps to the run driver.
struct GoToFinish {};

// Thrown by the console once it has written "*Break*".
struct BreakTyped {};

// Thrown where the program notices that an end request arrived from
// outside; signal is the host's number for it (EndPort).
struct EndSignal {
  int signal;
};

// Thrown by RunCommand once the command has ended, when the operator
// interrupted it (CommandEnd::interrupted), and with it the run.
struct CommandInterrupted {};

}  // namespace base
