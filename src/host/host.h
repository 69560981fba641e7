// The host the build was made for, as the program entry sees it: the one
// header it includes to get the machine. Every host folder defines these,
// and the build links exactly one of them (ROTULIX_HOST):
//   std::unique_ptr<host::Host> machine = host::make_host();
//   listing::run_program(machine->console(), machine->files(), machine->ends());
// Destroying the host closes the file module first and gives the terminal
// back last.
#pragma once

#include <memory>

#include "base/console.h"
#include "base/machine.h"
#include "base/run_end.h"
#include "base/system_ports.h"

namespace host {

class Host {
 public:
  virtual ~Host() = default;

  virtual base::Console& console() = 0;
  virtual base::Machine& files() = 0;
  virtual base::EndPort& ends() = 0;
};

// The console over the standard streams and the terminal, and the file
// module over the host's file system and interpreter. Throws
// std::bad_alloc, or another std::exception, when they cannot be built.
std::unique_ptr<Host> make_host();

// From now on, end requests from outside are recorded for EndPort, and
// nothing from outside cuts the run short without one.
void watch_end_requests();

// A failure before the listing builder runs, reported in the host's form;
// gives the exit status.
int report_startup_failure(base::StartupFailure failure);

// Ends the process as the end request ends it on this host, so that the
// parent sees why: called once the host is destroyed.
[[noreturn]] void end_by_request(int request);

}  // namespace host
