#include "host/windows/windows_console.h"

#include "host/windows/windows_streams.h"

namespace host::windows {
namespace {

// The streams live as long as the console that uses them, and are made
// before it.
struct ConsoleParts {
  WindowsStreams streams;
};

class HostConsole final : private ConsoleParts, public base::Console {
 public:
  HostConsole() : ConsoleParts(), base::Console(nullptr, nullptr, streams) {}
};

}  // namespace

std::unique_ptr<base::Console> make_console() { return std::make_unique<HostConsole>(); }

}  // namespace host::windows
