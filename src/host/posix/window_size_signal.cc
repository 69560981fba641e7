/*
 * Counts SIGWINCH in a handler that touches nothing but one sig_atomic_t; callers learn of a
 * resize by comparing totals.
 */
#include "host/posix/window_size_signal.h"

#include <signal.h>

#include <csignal>

#include "host/posix/signal_dispositions.h"

namespace host {
namespace {

volatile std::sig_atomic_t g_changes = 0;

extern "C" void count_window_size_change(int) { g_changes = g_changes + 1; }

}  // namespace

void watch_window_size() {
  // The static's initializer runs once, so later calls leave the handler and count alone.
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = count_window_size_change;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    set_own_disposition(SIGWINCH, action);  // not when ignored at the start
    return true;
  }();
  (void)installed;
}

unsigned window_size_changes() { return static_cast<unsigned>(g_changes); }

}  // namespace host
