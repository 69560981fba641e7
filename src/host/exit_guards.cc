/*
 * Calls the registered holder's give_back_now at normal process exit and on std::terminate,
 * through one global pointer.
 */
#include "host/exit_guards.h"

#include <cstdlib>
#include <exception>

namespace host {
namespace {

GiveBack* g_holder = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

void give_back_held() {
  if (g_holder != nullptr) g_holder->give_back_now();
}

[[noreturn]] void give_back_and_terminate() {
  give_back_held();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

void guard_ways_out(GiveBack* holder) {
  // The static initialiser runs once, so later calls only swap the holder and never save this
  // handler as its own predecessor.
  static const bool installed = [] {
    std::atexit(give_back_held);
    g_previous_terminate = std::set_terminate(give_back_and_terminate);
    return true;
  }();
  (void)installed;
  g_holder = holder;
}

void unguard_ways_out(const GiveBack* holder) {
  if (g_holder == holder) g_holder = nullptr;
}

}  // namespace host
