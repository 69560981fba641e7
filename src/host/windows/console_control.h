// Ctrl-C, Ctrl-Break and the console's close, logoff and shutdown, as
// SetConsoleCtrlHandler reports them. What each means for the run is a pure
// decision, tested directly: Wine reports Ctrl-C even with processed input
// off, and never reports it while a child runs.
#pragma once

#include <cstdint>

namespace host::windows {

// The ends from outside, by the numbers of the signals they stand for on
// Linux, which base::EndSignal carries.
inline constexpr int kHangUp = 1;      // the console window closed
inline constexpr int kTerminate = 15;  // logoff, shutdown

enum class ControlAction {
  kInterruptCommand,  // the outside command running is interrupted (status 130)
  kBreak,             // at a prompt: the break, as the Ctrl-C key is
  kEndRun,            // the run ends in order, by end_signal
  kIgnore,            // not an event of ours: the next handler's
};

struct ControlDecision {
  ControlAction action = ControlAction::kIgnore;
  int end_signal = 0;         // for kEndRun
  bool wait_for_end = false;  // the system ends the process when the handler returns
};

// event: CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, ...
ControlDecision decide_control_event(std::uint32_t event, bool command_running);

// Installs the handler, which records what decide_control_event says; the
// run takes the records below.
void install_control_handler();
// Around an outside command.
void set_command_running(bool running);
// Each true once for each record: a break at a prompt, an interruption of
// the command that ran.
bool take_break();
bool take_command_interrupted();
// The end from outside that arrived, or 0.
int pending_end();

}  // namespace host::windows
