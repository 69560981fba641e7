// The console of the program on Windows, built from the standard streams:
// the console display when standard output is a console, its keyboard when
// standard input is one too; otherwise the dialogue runs on the streams
// alone, as a redirected run does on Linux. Destroying it gives the console
// back as it was found.
//   std::unique_ptr<base::Console> console = host::windows::make_console();
#pragma once

#include <memory>

#include "base/console.h"

namespace host::windows {

std::unique_ptr<base::Console> make_console();

}  // namespace host::windows
