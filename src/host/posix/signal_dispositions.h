// The signal dispositions Rotulix found at its start, the ones it sets for
// itself, and the ones the commands it starts are given.
//
// A signal ignored when Rotulix starts stays ignored, for Rotulix and for
// every command it starts, as a shell and make keep it: nohup's SIGHUP, the
// SIGINT and SIGQUIT that a shell ignores for a script's background job.
// SIGCHLD is the one exception: it is set to its default at the start, for
// Rotulix and its commands alike, since waiting for a command (and a
// command's own waits) need it. Every other signal reaches a command at its
// default, as the shell gives it.
#pragma once

#include <signal.h>

namespace host {

// Notes which signals are ignored now, at the start, and sets SIGCHLD to
// its default. Called first thing in main (and by set_own_disposition when
// it was not); later calls do nothing.
void take_start_dispositions();

// Whether `signal` was ignored when Rotulix started.
bool ignored_at_start(int signal);

// Gives `signal` the disposition `action` in Rotulix, unless it was ignored
// at the start (then it stays ignored and false comes back). A signal set
// here is given back its default in every command Rotulix starts.
bool set_own_disposition(int signal, const struct sigaction& action);

// In a starting command, before it executes its program: each signal that
// Rotulix set for itself goes back to its default, so that no handler of
// Rotulix's runs there and nothing Rotulix ignores is ignored there. The
// signals ignored at the start are left ignored. Async-signal-safe: it
// touches no memory but its own tables and makes only sigaction calls.
void give_command_dispositions();

}  // namespace host
