// The trap model: one trap slot for the whole run, the running-trap flag,
// the current error code and the failed step. Every guarded statement of the
// listing builder runs through step(), which catches a raised code, enters the
// armed trap and performs the resume the trap chose.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "base/errors.h"
#include "base/location.h"
#include "base/run_exceptions.h"

namespace base {

// What a trap ends with. Only the resume operations of TrapModel make one.
class Resume {
 public:
  enum class Kind { kNext, kRetry, kFinish };
  Kind kind() const { return kind_; }

 private:
  friend class TrapModel;
  explicit Resume(Kind kind) : kind_(kind) {}
  Kind kind_;
};

// A trap of the listing builder: entered with the running-trap flag set, it
// learns the failure through current_error() and returns one resume.
struct Trap {
  std::string_view name;
  std::function<Resume()> handler;
};

class TrapModel {
 public:
  // ArmTrap: the trap goes into the slot, replacing what was there.
  void arm_trap(const Trap& trap);
  // DisarmTrap: empties the slot; inside a running trap the failure being
  // handled becomes untrapped (UntrappedFailure with the failed step).
  void disarm_trap();
  // CurrentError: the code being handled inside a running trap, else 0.
  ErrorCode current_error() const;
  bool trap_running() const;

  // Called only by a running trap; outside one they raise 20.
  Resume resume_next();
  Resume resume_retry();
  Resume resume_at_finish();

  // The guarded-step runner. Runs body as the step at `where`. A raised code
  // enters the armed trap when one is armed and none is running; otherwise
  // it becomes an UntrappedFailure. ResumeNext returns, ResumeRetry runs body
  // again, ResumeAt Finish throws GoToFinish.
  void step(Location where, const std::function<void()>& body);
  // The same for a body that gives back the code it would raise, 0 when it
  // succeeded: for failures common enough that raising them would cost more
  // than the step itself. The code is handled exactly as a raised one.
  void step_with_code(Location where, const std::function<ErrorCode()>& body);

  // The location of the step entered last (the trap's own steps included).
  Location last_step() const { return last_step_; }
  // A raised code that escaped outside any step(): untrapped at the last
  // step entered.
  UntrappedFailure escaped(const RaisedError& error) const;

 private:
  // The raise procedure for a code raised at `where`: enters the trap and
  // gives the resume it chose, or throws UntrappedFailure.
  Resume enter_trap(ErrorCode code, Location where);
  // The resume of the trap entered for a code raised at `where`: true to run
  // the step again, false to go on after it; Finish throws GoToFinish.
  bool retry_after(ErrorCode code, Location where);
  Resume make_resume(Resume::Kind kind);

  std::optional<Trap> slot_;
  bool running_ = false;
  ErrorCode current_ = 0;
  Location failed_{};
  Location last_step_{};
};

}  // namespace base
