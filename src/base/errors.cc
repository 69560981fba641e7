/*
 * Gives an error code its two uses: raise_error throws it as a RaisedError, which unwinds to
 * whichever handler catches it, and error_text turns the code into the message to show. Neither
 * function keeps any state, so they can be called in any order.
 */
#include "base/errors.h"

namespace base {

// The view returned points at a string literal, so it stays valid for the whole run and is not to
// be freed.
std::string_view error_text(ErrorCode c) {
  switch (c) {
    case code::kIllegalFunctionCall: return "Illegal function call";
    case code::kOverflow: return "Overflow";
    case code::kOutOfMemory: return "Out of memory";
    case code::kDivisionByZero: return "Division by zero";
    case code::kOutOfStringSpace: return "Out of string space";
    case code::kStringFormulaTooComplex: return "String formula too complex";
    case code::kNoResume: return "No RESUME";
    case code::kResumeWithoutError: return "RESUME without error";
    case code::kDeviceTimeout: return "Device timeout";
    case code::kDeviceFault: return "Device fault";
    case code::kOutOfPaper: return "Out of paper";
    case code::kBadFileNameOrNumber: return "Bad file name or number";
    case code::kFileNotFound: return "File not found";
    case code::kBadFileMode: return "Bad file mode";
    case code::kFileAlreadyOpen: return "File already open";
    case code::kDeviceIoError: return "Device I/O error";
    case code::kDiskFull: return "Disk full";
    case code::kInputPastEndOfFile: return "Input past end of file";
    case code::kBadFileName: return "Bad file name";
    case code::kTooManyFiles: return "Too many files";
    case code::kDeviceUnavailable: return "Device unavailable";
    case code::kPermissionDenied: return "Permission denied";
    case code::kDiskNotReady: return "Disk not ready";
    case code::kDiskMediaError: return "Disk-media error";
    case code::kPathFileAccessError: return "Path/File access error";
    case code::kPathNotFound: return "Path not found";
    // Takes kUnprintableError (255) too, as well as 0, which the try_ functions return for
    // success.
    default: return "Unprintable error";
  }
}

// Zero is thrown like any other code, so callers test first, as delete_file does.
void raise_error(ErrorCode code) { throw RaisedError(code); }

}  // namespace base
