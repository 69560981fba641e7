// Every way a run ends: the normal end (EndRun), the untrapped-error report,
// the break, an interrupted command, and an end signal from outside. Every
// end closes the open files first (pending output written) and the console
// last, and gives the exit status that tells a script how the run went.
#pragma once

#include <string>

#include "base/console_link.h"
#include "base/file_table.h"
#include "base/run_exceptions.h"

namespace base {

// Exit statuses, C's own on every host. A break ends with the host's status
// for it (EndPort::break_status).
inline constexpr int kExitSuccess = 0;  // an end through Finish
inline constexpr int kExitFailure = 1;  // the untrapped-error report, an unrecoverable
                                        // error shown by a trap, a start-up failure
inline constexpr int kExitUsage = 2;    // an option that is not ours: nothing was done

// The location written when closing a file fails during an end of a run.
inline constexpr Location kRunEndLocation{0x1A2C, 0x0E5F};

// The module name of the report: 8 characters, printed as stored.
inline constexpr std::string_view kModuleName = "ROTULX10";

// CR LF, the message, " in line 0 of module ROTULX10 at address SSSS:OOOO"
// when the failure has a location, CR LF.
std::string untrapped_report(const UntrappedFailure& failure);

// Failures before the listing builder runs, reported in the host's form.
enum class StartupFailure { kOutOfMemory, kInitialization };

// CR LF, "Out of memory" or "Error during run-time initialization", CR LF.
std::string startup_report(StartupFailure failure);

class RunEnds {
 public:
  // break_status: what end_break and end_interrupted give.
  RunEnds(FileTable& files, ConsoleLink& console, int break_status);

  // Each gives the exit status.
  int end_run();                                      // EndRun
  int end_untrapped(const UntrappedFailure& failure); // the report, files, key prompt, CloseConsole
  int end_break();                                    // after "*Break*": files, key prompt, CloseConsole
  int end_interrupted();                              // after an interrupted command: files, CloseConsole
  // Files closed (pending output written), console closed; the caller then
  // ends the process as the host ends it by that request.
  void end_signal(const EndSignal& signal);

 private:
  // Closes every open file; each failure is one more untrapped-error report.
  // True when one failed.
  bool close_files_reporting();

  FileTable& files_;
  ConsoleLink& console_;
  const int break_status_;
};

}  // namespace base
