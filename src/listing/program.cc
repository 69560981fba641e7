#include "listing/program.h"

#include <new>

#include "base/errors.h"
#include "base/run_end.h"
#include "base/trap_model.h"
#include "listing/run_driver.h"
#include "listing/run_state.h"

namespace listing {
namespace {

// An end from outside after an extractor ran and before the reader deleted
// its "file_id.diz": the file goes, so that no description is left behind.
void remove_pending_description(base::Machine& files, const RunState& state) {
  if (!state.description_pending) return;
  try {
    files.table.close_file(kDescriptionFile);
  } catch (const base::RaisedError&) {
  }
  try {
    files.directories.delete_file(kDescriptionFileName);
  } catch (const base::RaisedError&) {
  }
}

}  // namespace

ProgramEnd run_program(base::Console& console, base::Machine& files, base::EndPort& host_ends) {
  base::TrapModel traps;
  RunState state;
  base::RunEnds ends(files.table, console, host_ends.break_status());
  RunDriver driver({console, files, traps, state}, ends, [&host_ends] {
    if (const int request = host_ends.pending_end_request()) throw base::EndSignal{request};
  });
  // The run, then the end it reached.
  try {
    console.open_console();
    return {driver.run(), 0};
  } catch (const base::UntrappedFailure& failure) {
    return {ends.end_untrapped(failure), 0};
  } catch (const base::RaisedError& error) {
    return {ends.end_untrapped(traps.escaped(error)), 0};
  } catch (const std::bad_alloc&) {
    // Storage for texts ran out outside anything the base layer raises.
    return {ends.end_untrapped({base::code::kOutOfStringSpace, traps.last_step()}), 0};
  } catch (const base::BreakTyped&) {
    return {ends.end_break(), 0};
  } catch (const base::CommandInterrupted&) {
    remove_pending_description(files, state);
    return {ends.end_interrupted(), 0};
  } catch (const base::EndSignal& signal) {
    remove_pending_description(files, state);
    ends.end_signal(signal);
    return {0, signal.signal};
  }
}

}  // namespace listing
