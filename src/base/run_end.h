// Every way a run ends, each with exit status 0: the normal end (EndRun),
// the untrapped-error report, the break, and an end signal from outside.
#pragma once

#include "base/console_link.h"
#include "base/files.h"
#include "base/trap_model.h"

namespace base {

class RunEnds {
 public:
  RunEnds(Files& files, ConsoleLink& console);

  int end_run();                                      // EndRun
  int end_untrapped(const UntrappedFailure& failure); // the report, files, key prompt, CloseConsole
  int end_break();                                    // after "*Break*": files, key prompt, CloseConsole
  // Files closed (pending output written), console closed; the caller then
  // re-raises the signal with its default disposition.
  void end_signal(const EndSignal& signal);
};

}  // namespace base
