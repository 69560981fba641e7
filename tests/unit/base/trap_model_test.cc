/*
 * Drives TrapModel with small steps whose bodies fail with a code. When an armed trap can take the
 * code, its handler runs, and the resume it returns decides what follows: go on after the step,
 * run the step again, or leave by throwing GoToFinish. Otherwise an UntrappedFailure comes out
 * with a code and a step's location, which the helpers below catch and compare. The tests also
 * read the model's current error, running flag and last step, both inside handlers and after them.
 */
#include "base/trap_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace base {
namespace {

// Three different locations, so that a reported one shows which step was blamed: the guarded step,
// a step run by the handler, or an unrelated step.
constexpr Location kGuarded{0x1000, 0x0042};
constexpr Location kInTrap{0x1000, 0x0100};
constexpr Location kOther{0x2000, 0x0007};

// Gives nullopt when f returns normally. Other exceptions, such as GoToFinish, pass through and
// fail the test.
std::optional<UntrappedFailure> untrapped(const std::function<void()>& f) {
  try {
    f();
  } catch (const UntrappedFailure& u) {
    return u;
  }
  return std::nullopt;
}

void expect_untrapped(const std::function<void()>& f, ErrorCode code, Location where) {
  const auto u = untrapped(f);
  // ASSERT leaves only this helper, not the calling test, but it keeps the lines below from
  // dereferencing an empty optional.
  ASSERT_TRUE(u.has_value()) << "the run did not end untrapped";
  EXPECT_EQ(u->code, code);
  EXPECT_EQ(u->where, where);
  EXPECT_TRUE(u->with_location);
}

TEST(TrapModel, ArmedTrapReceivesTheCodeAndResumeNextGoesOn) {
  TrapModel model;
  std::vector<ErrorCode> seen;
  bool running_inside = false;
  model.arm_trap({"t", [&] {
                    // Code and running flag are read inside the handler because the resume clears
                    // both, as the checks after the step show.
                    seen.push_back(model.current_error());
                    running_inside = model.trap_running();
                    return model.resume_next();
                  }});
  bool rest_of_step_ran = false;
  // Resume next goes on after the whole step, not after the statement that raised, so the rest of
  // the body is lost.
  model.step(kGuarded, [&] {
    raise_error(53);
    rest_of_step_ran = true;
  });
  EXPECT_EQ(seen, std::vector<ErrorCode>{53});
  EXPECT_TRUE(running_inside);
  EXPECT_FALSE(rest_of_step_ran);
  EXPECT_EQ(model.current_error(), 0);
  EXPECT_FALSE(model.trap_running());
  // The trap stays armed after the resume.
  model.step(kGuarded, [] { raise_error(76); });
  EXPECT_EQ(seen, (std::vector<ErrorCode>{53, 76}));
}

TEST(TrapModel, ResumeRetryRunsTheStepAgainUntilItSucceeds) {
  TrapModel model;
  int entries = 0;
  int attempts = 0;
  model.arm_trap({"dir", [&] {
                    ++entries;
                    return model.resume_retry();
                  }});
  // Attempts 1 and 2 raise and each enters the trap once; attempt 3 succeeds, which gives 3
  // attempts but 2 entries.
  model.step(kGuarded, [&] {
    ++attempts;
    if (attempts < 3) raise_error(76);
  });
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(model.trap_running());
}

TEST(TrapModel, ResumeAtFinishLeavesThroughGoToFinish) {
  TrapModel model;
  model.arm_trap({"list", [&] { return model.resume_at_finish(); }});
  // The error and the running flag must already be cleared when GoToFinish reaches the caller.
  EXPECT_THROW(model.step(kGuarded, [] { raise_error(53); }), GoToFinish);
  EXPECT_EQ(model.current_error(), 0);
  EXPECT_FALSE(model.trap_running());
}

// A step whose body gives its failure back as a code ends as the same step
// raising that code would: the same resume, the same code and location
// inside the trap, the same untrapped end.
TEST(TrapModel, ACodeGivenBackIsHandledAsTheSameCodeRaised) {
  enum class Armed { kNext, kRetry, kFinish, kNone };
  struct Outcome {
    int attempts = 0;
    std::vector<ErrorCode> seen;
    std::vector<Location> failed_at;
    bool finished = false;
    std::optional<UntrappedFailure> untrapped;
  };
  // Runs one scenario on a fresh model and records everything observable, so the raised and the
  // given-back form can be compared field by field.
  const auto run = [](Armed armed, ErrorCode code, bool given_back) {
    TrapModel model;
    Outcome out;
    if (armed != Armed::kNone) {
      model.arm_trap({"t", [&, armed] {
                        out.seen.push_back(model.current_error());
                        out.failed_at.push_back(model.last_step());
                        if (armed == Armed::kRetry && out.attempts < 3) return model.resume_retry();
                        return armed == Armed::kFinish ? model.resume_at_finish() : model.resume_next();
                      }});
    }
    try {
      if (given_back) {
        // Giving back 0 means success. The first two attempts fail and the third succeeds, so a
        // trapped code under kRetry takes three attempts, while the other settings stop after one.
        model.step_with_code(kGuarded, [&]() -> ErrorCode { return ++out.attempts < 3 ? code : 0; });
      } else {
        model.step(kGuarded, [&] {
          if (++out.attempts < 3) raise_error(code);
        });
      }
    } catch (const GoToFinish&) {
      out.finished = true;
    } catch (const UntrappedFailure& u) {
      out.untrapped = u;
    }
    // Holds however the step was left: by returning, by GoToFinish or untrapped.
    EXPECT_FALSE(model.trap_running());
    return out;
  };
  for (const Armed armed : {Armed::kNext, Armed::kRetry, Armed::kFinish, Armed::kNone}) {
    // 53 and 76 can be trapped; 256 is out of range, so with it even an armed trap is passed over
    // and the run ends untrapped.
    for (const ErrorCode code : {ErrorCode{53}, ErrorCode{76}, ErrorCode{256}}) {
      SCOPED_TRACE(testing::Message() << "trap " << static_cast<int>(armed) << ", code " << code);
      const Outcome raised = run(armed, code, false);
      const Outcome given = run(armed, code, true);
      EXPECT_EQ(given.attempts, raised.attempts);
      EXPECT_EQ(given.seen, raised.seen);
      EXPECT_EQ(given.failed_at, raised.failed_at);
      EXPECT_EQ(given.finished, raised.finished);
      ASSERT_EQ(given.untrapped.has_value(), raised.untrapped.has_value());
      if (raised.untrapped) {
        EXPECT_EQ(given.untrapped->code, raised.untrapped->code);
        EXPECT_EQ(given.untrapped->where, raised.untrapped->where);
      }
    }
  }
}

TEST(TrapModel, NoTrapArmedEndsUntrappedAtTheFailedStep) {
  TrapModel model;
  expect_untrapped([&] { model.step(kGuarded, [] { raise_error(61); }); }, 61, kGuarded);
  // Arming and then disarming must leave the model as if no trap had been armed. The other
  // location shows that the newly failed step is reported, not the earlier one.
  model.arm_trap({"t", [&] { return model.resume_next(); }});
  model.disarm_trap();
  expect_untrapped([&] { model.step(kOther, [] { raise_error(52); }); }, 52, kOther);
}

TEST(TrapModel, CodesOutsideOneTo255AreNeverTrapped) {
  // The values just outside both ends of the range, and the largest 16-bit one. Raising 0 is still
  // a failure, unlike giving back 0 from step_with_code.
  for (ErrorCode c : {ErrorCode{0}, ErrorCode{256}, ErrorCode{65535}}) {
    SCOPED_TRACE(c);
    TrapModel model;
    bool entered = false;
    model.arm_trap({"t", [&] {
                      entered = true;
                      return model.resume_next();
                    }});
    expect_untrapped([&] { model.step(kGuarded, [&] { raise_error(c); }); }, c, kGuarded);
    EXPECT_FALSE(entered);
  }
}

TEST(TrapModel, FailureInsideARunningTrapIsNotTrappedAgain) {
  TrapModel model;
  int entries = 0;
  model.arm_trap({"dir", [&] {
                    ++entries;
                    // The trap's own statement fails (a reply past the end of input).
                    model.step(kInTrap, [] { raise_error(62); });
                    return model.resume_next();
                  }});
  // The run ends with the handler's own failure, 62 at kInTrap, and not with the 76 that entered
  // the trap; one entry shows that the handler was not called again.
  expect_untrapped([&] { model.step(kGuarded, [] { raise_error(76); }); }, 62, kInTrap);
  EXPECT_EQ(entries, 1);
}

TEST(TrapModel, RaiseInTheTrapOutsideItsStepsIsUntrappedAtItsLastStep) {
  TrapModel model;
  // The return type is spelled out because the body has no return statement and would otherwise be
  // deduced as void. The raise happens outside any step, so the last one entered, kInTrap, is
  // blamed although it succeeded.
  model.arm_trap({"t", [&]() -> Resume {
                    model.step(kInTrap, [] {});
                    raise_error(5);
                  }});
  expect_untrapped([&] { model.step(kGuarded, [] { raise_error(53); }); }, 5, kInTrap);
}

TEST(TrapModel, ArmingInsideARunningTrapOnlyChangesTheSlot) {
  TrapModel model;
  std::vector<std::string_view> entered;
  Trap second{"second", [&] {
                entered.push_back("second");
                return model.resume_next();
              }};
  model.arm_trap({"first", [&] {
                    entered.push_back("first");
                    model.arm_trap(second);
                    // Filling the slot neither ends the running trap nor changes the error it is
                    // handling.
                    EXPECT_TRUE(model.trap_running());
                    EXPECT_EQ(model.current_error(), 53);
                    return model.resume_next();
                  }});
  // The first failure enters "first", which arms "second"; only the next failure reaches "second".
  model.step(kGuarded, [] { raise_error(53); });
  model.step(kGuarded, [] { raise_error(53); });
  EXPECT_EQ(entered, (std::vector<std::string_view>{"first", "second"}));
}

TEST(TrapModel, DisarmInsideARunningTrapReportsTheHandledFailure) {
  TrapModel model;
  model.arm_trap({"t", [&] {
                    model.step(kInTrap, [&] { model.disarm_trap(); });
                    return model.resume_next();
                  }});
  // Although kInTrap was entered last, the report names the failure being handled, 75 at kGuarded.
  expect_untrapped([&] { model.step(kGuarded, [] { raise_error(75); }); }, 75, kGuarded);
}

TEST(TrapModel, ResumeOutsideATrapRaises20) {
  TrapModel model;
  // No trap armed: untrapped at the step that called it.
  expect_untrapped([&] { model.step(kOther, [&] { model.resume_next(); }); }, 20, kOther);
  // A trap armed and none running: 20 is an ordinary code and enters it.
  std::vector<ErrorCode> seen;
  model.arm_trap({"t", [&] {
                    seen.push_back(model.current_error());
                    return model.resume_next();
                  }});
  // The refused resume_retry raises 20 inside the step, and the handler's resume_next then lets
  // the run go on.
  model.step(kGuarded, [&] { model.resume_retry(); });
  EXPECT_EQ(seen, std::vector<ErrorCode>{20});
}

TEST(TrapModel, TrapThatReturnsWithoutResumingEndsWithNoResume) {
  TrapModel model;
  std::optional<Resume> kept;
  model.arm_trap({"t", [&] {
                    // A copy of a valid resume outlives this handler, so that the next trap can
                    // return it without asking the model for a new one.
                    kept = model.resume_next();
                    return *kept;
                  }});
  model.step(kGuarded, [] { raise_error(53); });
  // This time the trap hands back the old resume without making one.
  model.arm_trap({"stale", [&] {
                    model.step(kInTrap, [] {});
                    return *kept;
                  }});
  // A resume from an earlier entry does not count: the run ends with 19 at the last step entered.
  expect_untrapped([&] { model.step(kGuarded, [] { raise_error(53); }); }, 19, kInTrap);
}

TEST(TrapModel, EscapedRaiseIsUntrappedAtTheLastStepEntered) {
  TrapModel model;
  model.step(kGuarded, [] {});
  model.step(kOther, [] {});
  try {
    raise_error(14);
  } catch (const RaisedError& e) {
    // Both steps have finished and none encloses the raise, so escaped has to turn it into an
    // untrapped failure, using the last step entered.
    const UntrappedFailure u = model.escaped(e);
    EXPECT_EQ(u.code, 14);
    EXPECT_EQ(u.where, kOther);
  }
}

}  // namespace
}  // namespace base
