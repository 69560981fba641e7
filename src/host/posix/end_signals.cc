#include "host/posix/end_signals.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace host {
namespace {

volatile std::sig_atomic_t g_end_signal = 0;

extern "C" void record_end_signal(int signal) { g_end_signal = signal; }

}  // namespace

void install_end_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = record_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls come back with EINTR
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
  // A standard output that is a closed pipe makes writes fail with EPIPE,
  // and a write past the file-size limit fails with EFBIG, instead of
  // killing the run before its files are closed and its terminal given back.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A quit from outside ends the run by its default action, but without a
  // core file: the current directory is the archive directory, which is
  // published, and a core would hold the run's memory. Only Rotulix is
  // concerned: a program it starts is dumpable again from its exec on.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

int pending_end_signal() { return g_end_signal; }

void note_end_signal(int signal) { g_end_signal = signal; }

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
