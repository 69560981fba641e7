// Every signal blocked for a scope, the mask given back on every way out:
// blocked from before a command starts to after its end has been taken,
// the signals that a wait is about cannot slip between a look and the wait.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace host {

class BlockAllSignals {
 public:
  BlockAllSignals() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved_);
  }
  ~BlockAllSignals() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockAllSignals(const BlockAllSignals&) = delete;
  BlockAllSignals& operator=(const BlockAllSignals&) = delete;

  // Rotulix's own mask again, but for the signals in `waited`.
  void open_all_but(const sigset_t& waited) {
    sigset_t mask = saved_;
    sigorset(&mask, &mask, &waited);
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  }

 private:
  sigset_t saved_{};
};

}  // namespace host
