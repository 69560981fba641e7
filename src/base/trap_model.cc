#include "base/trap_model.h"

namespace base {

void TrapModel::arm_trap(const Trap& trap) { slot_ = trap; }

void TrapModel::disarm_trap() {
  slot_.reset();
  if (running_) throw UntrappedFailure{current_, failed_};
}

ErrorCode TrapModel::current_error() const { return running_ ? current_ : 0; }

bool TrapModel::trap_running() const { return running_; }

Resume TrapModel::make_resume(Resume::Kind kind) {
  if (!running_) raise_error(code::kResumeWithoutError);
  current_ = 0;
  running_ = false;
  return Resume(kind);
}

Resume TrapModel::resume_next() { return make_resume(Resume::Kind::kNext); }
Resume TrapModel::resume_retry() { return make_resume(Resume::Kind::kRetry); }
Resume TrapModel::resume_at_finish() { return make_resume(Resume::Kind::kFinish); }

UntrappedFailure TrapModel::escaped(const RaisedError& error) const {
  return UntrappedFailure{error.code(), last_step_};
}

Resume TrapModel::enter_trap(ErrorCode code, Location where) {
  for (;;) {
    current_ = code;
    failed_ = where;
    const bool ordinary = code >= 1 && code <= 255;
    if (!ordinary || !slot_ || running_) throw UntrappedFailure{code, where};
    running_ = true;
    // A copy: the handler may re-arm the slot while it runs.
    const Trap trap = *slot_;
    try {
      Resume chosen = trap.handler();
      // The handler came back without making its resume now.
      if (running_) throw UntrappedFailure{code::kNoResume, last_step_};
      return chosen;
    } catch (const RaisedError& e) {
      // Raised by a statement of the trap outside any step of its own, or by
      // a second resume: the raise procedure again, at the last step entered.
      code = e.code();
      where = last_step_;
    }
  }
}

bool TrapModel::retry_after(ErrorCode code, Location where) {
  switch (enter_trap(code, where).kind()) {
    case Resume::Kind::kNext: return false;
    case Resume::Kind::kRetry: return true;
    case Resume::Kind::kFinish: throw GoToFinish{};
  }
  return false;
}

void TrapModel::step(Location where, const std::function<void()>& body) {
  ErrorCode raised = 0;
  do {
    last_step_ = where;
    try {
      body();
      return;
    } catch (const RaisedError& e) {
      raised = e.code();
    }
  } while (retry_after(raised, where));
}

void TrapModel::step_with_code(Location where, const std::function<ErrorCode()>& body) {
  ErrorCode raised = 0;
  do {
    last_step_ = where;
    try {
      raised = body();
    } catch (const RaisedError& e) {
      raised = e.code();
    }
    if (raised == 0) return;
  } while (retry_after(raised, where));
}

}  // namespace base
