// SIGTERM, SIGHUP, SIGINT and SIGQUIT end the run in order, whether sent
// from outside or, for the last two, typed while the terminal makes signals
// of Ctrl-C and Ctrl-\ (the name loop: see TerminalDisplay). Their handler
// only records the signal; blocking waits return with EINTR and the code
// that waited checks pending_end_signal().
#pragma once

namespace host {

// Installs the recording handler for SIGTERM, SIGHUP, SIGINT and SIGQUIT,
// without SA_RESTART so that a blocking read, poll or waitpid returns early;
// ignores SIGPIPE and SIGXFSZ, so that neither a closed output pipe nor the
// file-size limit can cut a run short (the write fails instead); and makes
// Rotulix leave no core file when a signal ends it. A signal ignored at the
// start is left ignored (signal_dispositions.h). A Ctrl-\ typed on the
// terminal is recorded as SIGINT: both keys are the break.
void install_end_signal_handlers();

// The signal that arrived, or 0.
int pending_end_signal();

// Records an end signal that was taken while it was blocked (sigwaitinfo)
// rather than by the handler, for the code that looks later.
void note_end_signal(int signal);

// Records a break typed on the terminal (Ctrl-C or Ctrl-\) that was read
// as a byte rather than sent as a signal: it ends the run as the interrupt.
void note_typed_break();

// True when the end signal recorded is a break typed on the terminal, not
// a request from outside: the run then ends as a break, with its status.
bool break_was_typed();

// Ends the process by the signal itself, with its default disposition, so
// that the parent sees how the run ended.
[[noreturn]] void die_by_signal(int signal);

}  // namespace host
