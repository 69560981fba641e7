// The console of the program, built from the standard streams and the
// controlling terminal: the display is standard output when it is a
// terminal, else /dev/tty, else standard input when it is one, else none;
// none too in a background job (a process group that is not the
// terminal's foreground group).
//   std::unique_ptr<base::Console> console = host::make_console();
// Destroying it gives the terminal back as it was found.
#pragma once

#include <memory>

#include "base/console.h"

namespace host {

std::unique_ptr<base::Console> make_console();

}  // namespace host
