/*
 * Moves raw bytes through the standard handles, which a WindowsStreams looks up once, when
 * constructed. Output runs through one write loop; input is read in blocks and handed out
 * bytewise, with end requests checked before each byte.
 */
#include "host/windows/windows_streams.h"

#include <windows.h>

#include "base/run_exceptions.h"
#include "host/windows/console_control.h"

namespace host::windows {
namespace {

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    // At most 1 MiB goes into one call, so the size fits a DWORD.
    const DWORD want = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    // A write that succeeds with 0 bytes counts as failed, or the loop would not end.
    if (WriteFile(h, bytes.data(), want, &n, nullptr) == 0 || n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

}  // namespace

WindowsStreams::WindowsStreams()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      error_(GetStdHandle(STD_ERROR_HANDLE)),
      input_is_console_(is_console(static_cast<HANDLE>(input_))),
      output_is_console_(is_console(static_cast<HANDLE>(output_))) {}

void WindowsStreams::write_output(std::string_view bytes) { write_all(static_cast<HANDLE>(output_), bytes); }
void WindowsStreams::write_error(std::string_view bytes) { write_all(static_cast<HANDLE>(error_), bytes); }

int WindowsStreams::read_input_byte() {
  // An end from outside that came while the bytes were read or waited for.
  if (const int request = pending_end()) throw base::EndSignal{request};
  if (next_ == buffered_.size()) {
    // The end is remembered: later calls return -1 without reading again.
    if (ended_) return -1;
    char buffer[4096];
    DWORD n = 0;
    // The end of a file, a closed pipe, or no input at all: the end.
    if (ReadFile(static_cast<HANDLE>(input_), buffer, sizeof buffer, &n, nullptr) == 0 || n == 0) {
      ended_ = true;
      return -1;
    }
    buffered_.assign(buffer, n);
    next_ = 0;
  }
  // The unsigned cast makes byte 0xFF 255, distinct from the -1 of the end.
  return static_cast<unsigned char>(buffered_[next_++]);
}

bool write_standard_output(std::string_view bytes) { return write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

}  // namespace host::windows
