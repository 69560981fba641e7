// The program entry: builds the console and the file module over the host,
// runs the listing builder once, and ends the run in whichever way it ended.
#include <memory>
#include <exception>
#include <new>

#include "base/console.h"
#include "base/run_end.h"
#include "base/run_exits.h"
#include "host/console_factory.h"
#include "host/end_signals.h"
#include "host/host_files.h"
#include "host/startup_failure.h"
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
  // A signal that ended the run, or one that arrived while the run was
  // already ending (the key prompt's wait ends on it): the process ends by
  // it, the terminal given back first, so that the parent sees why.
  const int signal = end.signal != 0 ? end.signal : host::pending_end_signal();
  if (signal != 0) {
    host_files.reset();
    console.reset();
    host::die_by_signal(signal);
  }
  return end.status;
}
