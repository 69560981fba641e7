// The program entry: builds the console and the file module over the host,
// runs the listing builder once, and ends the run in whichever way it ended.
#include <memory>
#include <exception>
#include <new>

#include "base/console.h"
#include "base/run_end.h"
#include "base/trap_model.h"
#include "host/end_signals.h"
#include "host/host_files.h"
#include "host/startup_failure.h"
#include "host/terminal.h"
#include "listing/program.h"

int main() {
  std::unique_ptr<base::Console> console;
  std::unique_ptr<host::HostFiles> host_files;
  try {
    console = host::make_console();
    host_files = std::make_unique<host::HostFiles>(*console);
  } catch (const std::bad_alloc&) {
    return host::report_startup_failure(base::StartupFailure::kOutOfMemory);
  } catch (const std::exception&) {
    return host::report_startup_failure(base::StartupFailure::kInitialization);
  }
  host::install_end_signal_handlers();
  const listing::ProgramEnd end = listing::run_program(*console, host_files->files(), [] {
    if (const int signal = host::pending_end_signal()) throw base::EndSignal{signal};
  });
  if (end.signal != 0) {
    // The terminal goes back before the process ends by the signal.
    host_files.reset();
    console.reset();
    host::die_by_signal(end.signal);
  }
  return end.status;
}
