/*
 * Builds the handlers that decide how the run goes on after a guarded step fails: retry it, go on
 * with the next step, or jump to Finish. The two that talk to the operator show their message
 * through steps and hold it on the screen before finishing; the other two are silent. Their
 * results reach the rest of the program through the shared RunState: a new directory, a missing
 * description or a failing finish status.
 */
#include "listing/traps.h"

#include "base/errors.h"
#include "listing/steps.h"

namespace listing {
namespace {

// The line "Error irrecuperable, código " followed by the code's number
// field; the run that goes on to Finish then ends as a failure.
void show_fatal_error(Services& s, base::ErrorCode code, base::Location text_step,
                      base::Location code_step) {
  s.traps.step(text_step, [&] { s.console.show_text(kFatalErrorText); });
  s.traps.step(code_step, [&] { s.console.show_number_line(static_cast<std::int16_t>(code)); });
  // RunDriver::run() returns this value when closing the run itself reports success, so the error
  // still shows in the exit status.
  s.state.finish_status = base::kExitFailure;
}

// At the console, the key prompt keeps a trap's message on the screen until
// the operator has read it: the closing screen that follows clears it.
void hold_message(Services& s, base::Location step) {
  s.traps.step(step, [&] { s.console.key_prompt(); });
}

}  // namespace

// The handler keeps a reference to the Services, which must outlive the armed trap.
base::Trap dir_trap(Services& s) {
  return {"DirTrap", [&s]() -> base::Resume {
            const base::ErrorCode code = s.traps.current_error();
            if (code == base::code::kPathNotFound) {
              s.traps.step(steps::kDirTrapClear, [&] { s.console.clear_screen(); });
              s.traps.step(steps::kDirTrapEmptyLine, [&] { s.console.show_line(""); });
              s.traps.step(steps::kDirTrapMessage, [&] { s.console.show_line(kDirNotFoundText); });
              s.traps.step(steps::kDirTrapAskRetry,
                           [&] { s.state.archive_directory = s.console.ask_reply(kRetryPrompt); });
              // Tested before the retry, so an empty reply never reaches the directory change.
              // finish_status is untouched: giving up here is no failure.
              if (s.state.archive_directory.empty()) return s.traps.resume_at_finish();
              return s.traps.resume_retry();
            }
            s.traps.step(steps::kDirTrapFatalEmptyLine, [&] { s.console.show_line(""); });
            show_fatal_error(s, code, steps::kDirTrapFatalText, steps::kDirTrapFatalCode);
            hold_message(s, steps::kDirTrapKeyPrompt);
            return s.traps.resume_at_finish();
          }};
}

base::Trap list_trap(Services& s) {
  return {"ListTrap", [&s]() -> base::Resume {
            const base::ErrorCode code = s.traps.current_error();
            s.traps.step(steps::kListTrapEmptyLine, [&] { s.console.show_line(""); });
            if (code == base::code::kFileNotFound) {
              // Finding no archives leaves finish_status as it was, unlike the branch below.
              s.traps.step(steps::kListTrapMessage, [&] { s.console.show_line(kNoArchivesText); });
            } else {
              show_fatal_error(s, code, steps::kListTrapFatalText, steps::kListTrapFatalCode);
            }
            hold_message(s, steps::kListTrapKeyPrompt);
            return s.traps.resume_at_finish();
          }};
}

// Sets the flag but never clears it; read_description() does that at its end, ready for the next
// archive.
base::Trap diz_trap(Services& s) {
  return {"DizTrap", [&s]() -> base::Resume {
            if (s.traps.current_error() == base::code::kFileNotFound) s.state.description_missing = true;
            return s.traps.resume_next();
          }};
}

base::Trap ignore_trap(Services& s) {
  return {"IgnoreTrap", [&s]() -> base::Resume { return s.traps.resume_next(); }};
}

}  // namespace listing
