#include "base/commands.h"

#include "base/errors.h"
#include "base/run_exceptions.h"

namespace base {

void Commands::run_command(std::string_view line) {
  if (line.size() > interpreter_.max_line_length()) raise_error(code::kIllegalFunctionCall);
  // A NUL would cut the line short on its way to the interpreter.
  if (line.find('\0') != std::string_view::npos) raise_error(code::kIllegalFunctionCall);

  console_.release_console();
  CommandEnd end;
  try {
    end = interpreter_.run_line(line);
  } catch (...) {
    console_.reclaim_console();
    throw;
  }
  console_.reclaim_console();
  if (end.end_signal != 0) throw EndSignal{end.end_signal};
  if (end.interrupted) throw CommandInterrupted{};
  // Our extractor could not write the description for a reason of the
  // host: that is a failure of the disk, never an archive without one.
  if (end.output_not_written) raise_error(code::kDiskFull);
  if (end.start_failure == Failure::kNotEnoughMemory) raise_error(code::kOutOfMemory);
  if (end.start_failure != Failure::kNone) raise_error(code::kIllegalFunctionCall);
}

}  // namespace base
