// Error codes: every failure of the base services is one of these 16-bit
// codes with a fixed English message. Raising one abandons the failing step.
#pragma once

#include <cstdint>
#include <string_view>

namespace base {

using ErrorCode = std::uint16_t;

namespace code {
inline constexpr ErrorCode kIllegalFunctionCall = 5;
inline constexpr ErrorCode kOverflow = 6;
inline constexpr ErrorCode kOutOfMemory = 7;
inline constexpr ErrorCode kDivisionByZero = 11;
inline constexpr ErrorCode kOutOfStringSpace = 14;
inline constexpr ErrorCode kStringFormulaTooComplex = 16;
inline constexpr ErrorCode kNoResume = 19;
inline constexpr ErrorCode kResumeWithoutError = 20;
inline constexpr ErrorCode kDeviceTimeout = 24;
inline constexpr ErrorCode kDeviceFault = 25;
inline constexpr ErrorCode kOutOfPaper = 27;
inline constexpr ErrorCode kBadFileNameOrNumber = 52;
inline constexpr ErrorCode kFileNotFound = 53;
inline constexpr ErrorCode kBadFileMode = 54;
inline constexpr ErrorCode kFileAlreadyOpen = 55;
inline constexpr ErrorCode kDeviceIoError = 57;
inline constexpr ErrorCode kDiskFull = 61;
inline constexpr ErrorCode kInputPastEndOfFile = 62;
inline constexpr ErrorCode kBadFileName = 64;
inline constexpr ErrorCode kTooManyFiles = 67;
inline constexpr ErrorCode kDeviceUnavailable = 68;
inline constexpr ErrorCode kPermissionDenied = 70;
inline constexpr ErrorCode kDiskNotReady = 71;
inline constexpr ErrorCode kDiskMediaError = 72;
inline constexpr ErrorCode kPathFileAccessError = 75;
inline constexpr ErrorCode kPathNotFound = 76;
inline constexpr ErrorCode kUnprintableError = 255;
}  // namespace code

// The message of a code; a code without a row gives "Unprintable error".
std::string_view error_text(ErrorCode code);

// The exception that carries a raised code from the failing operation to the
// guarded-step runner (TrapModel::step), which handles it for every step of
// the listing builder. Only these catch it besides: the console, when a
// typed reply cannot be stored (the message, then "Redo from start"); the
// closing of every file at an end of a run (one report each, the closing
// goes on); and the program entry, for a code raised outside any step.
class RaisedError {
 public:
  explicit RaisedError(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

// RaiseError: abandons the calling step at once.
[[noreturn]] void raise_error(ErrorCode code);

}  // namespace base
