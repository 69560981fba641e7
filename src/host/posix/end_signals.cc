#include "host/posix/end_signals.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "host/posix/signal_dispositions.h"

namespace host {
namespace {

volatile std::sig_atomic_t g_end_signal = 0;
volatile std::sig_atomic_t g_break_typed = 0;

// A quit typed on the terminal (Ctrl-\, sent by the terminal's driver) is
// a break, as Ctrl-C is: it is recorded as the interrupt. A quit sent by a
// process stays a quit.
// A typed one is noted as typed, so that the run ends as a break does.
extern "C" void record_end_signal(int signal, siginfo_t* info, void*) {
  const bool typed = info != nullptr && info->si_code == SI_KERNEL && (signal == SIGINT || signal == SIGQUIT);
  if (typed) {
    signal = SIGINT;
    g_break_typed = 1;
  }
  g_end_signal = signal;
}

}  // namespace

void install_end_signal_handlers() {
  struct sigaction action {};
  action.sa_sigaction = record_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: blocking calls come back with EINTR
  // Those ignored at the start stay ignored (nohup, a background job).
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) set_own_disposition(signal, action);
  // A standard output that is a closed pipe makes writes fail with EPIPE,
  // and a write past the file-size limit fails with EFBIG, instead of
  // killing the run before its files are closed and its terminal given back.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGPIPE, SIGXFSZ}) set_own_disposition(signal, ignore);
  // A quit from outside ends the run by the quit itself, but without a core
  // file: the current directory is the archive directory, which is
  // published, and a core would hold the run's memory. Only Rotulix is
  // concerned: a program it starts is dumpable again from its exec on (the
  // limit on core files it is started with keeps it from leaving one).
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

int pending_end_signal() { return g_end_signal; }

void note_end_signal(int signal) { g_end_signal = signal; }

void note_typed_break() {
  g_break_typed = 1;
  g_end_signal = SIGINT;
}

bool break_was_typed() { return g_break_typed != 0 && g_end_signal == SIGINT; }

void die_by_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace host
