// One run of the program over a console and a file module that the entry
// has built: the listing builder, then whichever end the run reached.
#pragma once

#include <functional>

#include "base/console.h"
#include "base/files.h"

namespace listing {

struct ProgramEnd {
  int status = 0;  // the exit status of an end the program reports itself
  int signal = 0;  // not 0: an end signal from outside ended the run; files
                   // and console are closed, the caller ends by the signal
};

// check_end_signal throws base::EndSignal when a signal from outside has
// asked the run to end.
ProgramEnd run_program(base::Console& console, base::Files& files, std::function<void()> check_end_signal);

}  // namespace listing
