#include "host/posix/posix_host.h"

#include <csignal>
#include <cstdlib>

#include "host/host.h"
#include "host/posix/console_factory.h"
#include "host/posix/end_signals.h"
#include "host/posix/signal_dispositions.h"
#include "host/posix/host_files.h"
#include "host/posix/startup_failure.h"

namespace host {
namespace {

class PosixHost final : public Host {
 public:
  PosixHost() : console_(make_console()), files_(*console_) {}

  base::Console& console() override { return *console_; }
  base::Machine& files() override { return files_.files(); }
  base::EndPort& ends() override { return ends_; }

 private:
  // Destroyed in reverse: the files first, the console (the terminal) last.
  std::unique_ptr<base::Console> console_;
  HostFiles files_;
  PosixEnds ends_;
};

}  // namespace

int PosixEnds::pending_end_request() { return pending_end_signal(); }

// What was ignored when Rotulix started is noted before any handler of
// its own is installed: it stays ignored.
std::unique_ptr<Host> make_host() {
  take_start_dispositions();
  return std::make_unique<PosixHost>();
}

void watch_end_requests() { install_end_signal_handlers(); }

// A break typed while the archives were handled ends the run with a
// break's status, as one typed at a reply or during a command does; a
// request from outside ends the process by its signal.
void end_by_request(int request) {
  if (request == SIGINT && break_was_typed()) std::exit(kExitInterrupted);
  die_by_signal(request);
}

}  // namespace host
