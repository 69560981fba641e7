#include "host/windows/windows_host.h"

#include <windows.h>

#include "base/machine.h"
#include "host/host.h"
#include "host/windows/cmd_commands.h"
#include "host/windows/console_control.h"
#include "host/windows/windows_console.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_processes.h"
#include "host/windows/windows_streams.h"

namespace host {
namespace {

class WindowsHost final : public Host {
 public:
  WindowsHost() : console_(windows::make_console()), commands_(processes_), files_(file_system_, commands_, *console_) {}

  base::Console& console() override { return *console_; }
  base::Machine& files() override { return files_; }
  base::EndPort& ends() override { return ends_; }

 private:
  // Destroyed in reverse: the files first, the console last.
  std::unique_ptr<base::Console> console_;
  windows::WindowsFileSystem file_system_;
  windows::WindowsProcesses processes_;
  windows::CmdCommands commands_;
  base::Machine files_;
  windows::WindowsEnds ends_;
};

}  // namespace

int windows::WindowsEnds::pending_end_request() { return pending_end(); }

std::unique_ptr<Host> make_host() { return std::make_unique<WindowsHost>(); }

void watch_end_requests() { windows::install_control_handler(); }

int report_startup_failure(base::StartupFailure failure) {
  windows::write_standard_output(base::startup_report(failure));
  return base::kExitFailure;
}

// The process ends with the status a shell on Linux reports for a process
// the same request ended (128 and the signal's number): Windows has no
// signals to end by.
void end_by_request(int request) { ExitProcess(static_cast<UINT>(128 + request)); }

}  // namespace host
