// One call of the extractor, as its command line asks: the whole work of
// "pkunzip ARCHIVE NAME...", "unrar x ARCHIVE NAME..." or "arj e ARCHIVE
// NAME...", from the arguments to the exit status. The program's entry runs
// one call; a long-lived caller may run many, one after another.
#pragma once

#include <string>
#include <vector>

namespace extract {

// The exit statuses.
inline constexpr int kAllExtracted = 0, kNotAll = 1, kUsage = 2, kHostFault = 3;

// What every start of the program sets before anything is read.
void set_up_process();

// Code of a call that changes the process's signal dispositions or resource
// limits, even for a while, says so here. A caller that runs many calls in
// one process gives that state back in full after such a call, and has
// nothing to give back after the others.
void note_process_state_changed();

// Whether a call said so since this was last asked; asking clears it.
bool take_process_state_changed();

// Runs the call of `args` (args[0] the name it was started as) in the
// current directory; its messages go to standard error.
int run_call(const std::vector<std::string>& args);

}  // namespace extract
