/*
 * Hands console events from the handler, which the system calls on a thread of its own, over to
 * the run. The handler asks decide_control_event what an event means, given the flag from
 * set_command_running, and records the answer in atomics that the take functions and pending_end
 * read.
 */
#include "host/windows/console_control.h"

#include <windows.h>

#include <atomic>

namespace host::windows {
namespace {

std::atomic<bool> command_running{false};
std::atomic<bool> break_taken{false};
std::atomic<bool> command_interrupted{false};
std::atomic<int> end_arrived{0};

BOOL WINAPI on_control_event(DWORD event) {
  const ControlDecision decision = decide_control_event(event, command_running.load());
  switch (decision.action) {
    case ControlAction::kInterruptCommand: command_interrupted = true; return TRUE;
    case ControlAction::kBreak: break_taken = true; return TRUE;
    case ControlAction::kEndRun:
      // Stored before the wait below, which never returns, so that pending_end can already report
      // it.
      end_arrived = decision.end_signal;
      // The process ends when this returns: the run is given the time the
      // system allows to end in order (it ends the process itself).
      if (decision.wait_for_end) Sleep(INFINITE);
      return TRUE;
    case ControlAction::kIgnore: return FALSE;
  }
  return FALSE;
}

}  // namespace

ControlDecision decide_control_event(std::uint32_t event, bool running) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return {running ? ControlAction::kInterruptCommand : ControlAction::kBreak};
    case CTRL_CLOSE_EVENT:
      return {ControlAction::kEndRun, kHangUp, true};
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return {ControlAction::kEndRun, kTerminate, true};
    default:
      return {};
  }
}

void install_control_handler() { SetConsoleCtrlHandler(on_control_event, TRUE); }
void set_command_running(bool running) { command_running = running; }
// Reads and clears in one step, so a break arriving in between is not lost; two before one read
// count as one.
bool take_break() { return break_taken.exchange(false); }
bool take_command_interrupted() { return command_interrupted.exchange(false); }
// Reading does not clear it: an end that arrived stays pending.
int pending_end() { return end_arrived.load(); }

}  // namespace host::windows
