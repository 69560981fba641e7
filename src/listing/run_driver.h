// The run driver: the program's one straight sequence, from the directory
// prompt to the closing screen, with the finishing sequence Finish.
#pragma once

#include <functional>

#include "base/run_end.h"
#include "base/version.h"
#include "listing/run_state.h"

namespace listing {

inline constexpr const char* kVersionText = base::kVersion;
inline constexpr char kDirectoryPrompt[] = "Ruta ficheros comprimidos [unidad:\\ruta]: ";

class RunDriver {
 public:
  // check_end_signal throws base::EndSignal when a signal from outside has
  // asked the run to end; the driver calls it before every archive name.
  RunDriver(Services services, base::RunEnds& ends, std::function<void()> check_end_signal);

  // The main sequence and Finish; gives the exit status of EndRun. The other
  // ends leave as exceptions: base::UntrappedFailure, base::BreakTyped,
  // base::EndSignal.
  int run();

 private:
  void main_sequence();
  void finish();

  Services s_;
  base::RunEnds& ends_;
  std::function<void()> check_end_signal_;
};

}  // namespace listing
