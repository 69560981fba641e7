#include "host/posix/signal_dispositions.h"

namespace host {
namespace {

bool g_taken = false;
// Indexed by signal number.
bool g_ignored_at_start[NSIG] = {};
bool g_set_by_rotulix[NSIG] = {};
// The default disposition, made once: the starting command uses it on a
// stack of its own.
struct sigaction g_defaults {};

bool in_range(int signal) { return signal > 0 && signal < NSIG; }

}  // namespace

void take_start_dispositions() {
  if (g_taken) return;
  g_taken = true;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_IGN) {
      g_ignored_at_start[signal] = true;
    }
  }
  // Ignored, SIGCHLD would make the kernel reap every command at once, and
  // a wait for one would never see it end.
  g_ignored_at_start[SIGCHLD] = false;
  g_defaults.sa_handler = SIG_DFL;
  sigemptyset(&g_defaults.sa_mask);
  ::sigaction(SIGCHLD, &g_defaults, nullptr);
}

bool ignored_at_start(int signal) { return in_range(signal) && g_ignored_at_start[signal]; }

bool set_own_disposition(int signal, const struct sigaction& action) {
  take_start_dispositions();  // the start's state, before Rotulix changes any
  if (!in_range(signal) || g_ignored_at_start[signal]) return false;
  if (::sigaction(signal, &action, nullptr) != 0) return false;
  g_set_by_rotulix[signal] = true;
  return true;
}

// Left out of AddressSanitizer's checks, as the starting child is.
__attribute__((no_sanitize("address"))) void give_command_dispositions() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (g_set_by_rotulix[signal]) ::sigaction(signal, &g_defaults, nullptr);
  }
}

}  // namespace host
