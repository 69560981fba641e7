// One run of the program over a console and a file module that the entry
// has built: the listing builder, then whichever end the run reached.
#pragma once

#include "base/console.h"
#include "base/machine.h"
#include "base/system_ports.h"

namespace listing {

struct ProgramEnd {
  int status = 0;  // the exit status of an end the program reports itself
  int signal = 0;  // not 0: an end request from outside ended the run; files
                   // and console are closed, the caller ends by the request
};

// ends: the host's; an end request from outside that it reports ends the
// run (base::EndSignal) at the next look.
ProgramEnd run_program(base::Console& console, base::Machine& files, base::EndPort& ends);

}  // namespace listing
