// The console of the program on Windows, built from the standard streams.
// So far the display is none: the dialogue runs on the streams alone, as a
// redirected run does on Linux (no screen handling, no key prompt).
//   std::unique_ptr<base::Console> console = host::windows::make_console();
#pragma once

#include <memory>

#include "base/console.h"

namespace host::windows {

std::unique_ptr<base::Console> make_console();

}  // namespace host::windows
