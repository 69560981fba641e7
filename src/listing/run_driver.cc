#include "listing/run_driver.h"

#include "listing/archive_dispatch.h"
#include "listing/closing_screen.h"
#include "listing/steps.h"
#include "listing/traps.h"

namespace listing {

RunDriver::RunDriver(Services services, base::RunEnds& ends, std::function<void()> check_end_signal)
    : s_(services), ends_(ends), check_end_signal_(std::move(check_end_signal)) {}

int RunDriver::run() {
  try {
    main_sequence();
  } catch (const base::GoToFinish&) {
    // DirTrap or ListTrap resumed at Finish.
  }
  finish();
  const int status = ends_.end_run();
  return status != base::kExitSuccess ? status : s_.state.finish_status;
}

void RunDriver::main_sequence() {
  RunState& state = s_.state;
  base::TrapModel& traps = s_.traps;

  traps.step(steps::kSetVersion, [&] { state.version = kVersionText; });

  // The archive directory, asked for on a cleared screen.
  traps.step(steps::kClearScreen, [&] { s_.console.clear_screen(); });
  traps.step(steps::kAskDirectory, [&] { state.archive_directory = s_.console.ask_reply(kDirectoryPrompt); });

  // Into the archive directory, under DirTrap. A retry runs the body again,
  // which reads the directory that DirTrap's dialogue set.
  traps.arm_trap(dir_trap(s_));
  traps.step(steps::kChangeDirectory, [&] { s_.files.directories.change_directory(state.archive_directory); });
  traps.disarm_trap();

  // The list command, with no trap armed.
  traps.step(steps::kRunListCommand, [&] { s_.files.commands.run_command(kListCommand); });

  // The list file, under ListTrap: when it cannot be opened, ListTrap
  // says so and resumes at Finish.
  traps.arm_trap(list_trap(s_));
  traps.step(steps::kOpenListFile, [&] { s_.files.table.open_file(kListFileName, kListFile, base::FileMode::kRead); });
  traps.disarm_trap();

  // The listing file, created when missing, with no trap armed. A run holds
  // a lock on it while it appends: when another holds it, the report alone
  // would not say why, so one line on standard error says so first.
  traps.step(steps::kOpenListingFile, [&] {
    const base::ErrorCode code =
        s_.files.table.try_open_file(kListingFileName, kListingFile, base::FileMode::kAppend);
    if (code == 0) return;
    if (s_.files.table.last_open_failure() == base::Failure::kLockViolation) {
      s_.console.show_notice(kListingHeldNotice);
    }
    base::raise_error(code);
  });

  // Every name of the list file, in file order.
  for (;;) {
    if (check_end_signal_) check_end_signal_();
    bool at_end = false;
    traps.step(steps::kListAtEnd, [&] { at_end = s_.files.table.at_end_of_file(kListFile); });
    if (at_end) break;
    traps.step(steps::kReadArchiveName, [&] { state.archive_name = s_.files.table.read_line(kListFile); });
    s_.console.show_progress(state.archive_name);
    dispatch_archive(s_, state.archive_name);
  }
}

void RunDriver::finish() {
  base::TrapModel& traps = s_.traps;
  traps.step(steps::kCloseAllFiles, [&] { s_.files.table.close_all_files(); });
  traps.arm_trap(ignore_trap(s_));
  traps.step(steps::kDeleteListFile, [&] { s_.files.directories.delete_file(kListFileName); });
  traps.disarm_trap();
  show_closing_screen(s_, s_.state.version);
}

}  // namespace listing
