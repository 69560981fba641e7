/*
 * Moves console bytes over descriptors 0, 1 and 2, reading input bytewise until an end or error,
 * which then holds for good.
 */
#include "host/posix/tty_streams.h"

#include <errno.h>
#include <unistd.h>

#include "base/run_exceptions.h"
#include "host/posix/end_signals.h"
#include "host/posix/system_calls.h"

namespace host {

TtyStreams::TtyStreams() : input_console_(::isatty(0) == 1), output_console_(::isatty(1) == 1) {}

void TtyStreams::write_output(std::string_view bytes) { write_all(1, bytes); }

void TtyStreams::write_error(std::string_view bytes) { write_all(2, bytes); }

int TtyStreams::read_input_byte() {
  if (input_ended_) return -1;
  for (;;) {
    // Tested again after EINTR, so a signal that broke off the read can be thrown here.
    if (const int signal = pending_end_signal(); signal != 0) throw base::EndSignal{signal};
    // Unsigned, so a 0xFF byte returns 255, not -1.
    unsigned char byte = 0;
    const ssize_t n = system_calls().read(0, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    input_ended_ = true;  // the end, or a stream that cannot be read any more
    return -1;
  }
}

}  // namespace host
