/*
 * Sorts Windows error codes into the fewer failure kinds of the ports; several codes may share one
 * kind, as the two for a full disk do.
 */
#include "host/windows/windows_failure.h"

#include <windows.h>

namespace host::windows {

base::Failure failure_of(std::uint32_t error) {
  using base::Failure;
  switch (error) {
    case ERROR_SUCCESS: return Failure::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return Failure::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return Failure::kPathNotFound;
    case ERROR_ACCESS_DENIED: return Failure::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Failure::kLockViolation;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return Failure::kNotEnoughMemory;
    case ERROR_CANNOT_MAKE: return Failure::kDirectoryFull;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Failure::kDiskFull;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Failure::kAlreadyExists;
    case ERROR_WRITE_PROTECT: return Failure::kWriteProtected;
    case ERROR_BAD_UNIT:
    case ERROR_INVALID_DRIVE: return Failure::kUnitNotRecognised;
    case ERROR_NOT_READY: return Failure::kNotReady;
    case ERROR_WRONG_DISK: return Failure::kMediumNotRecognised;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return Failure::kDeviceIo;
    // An unlisted code is still a failure, so a caller that compares with kNone does not take it
    // for success.
    default: return Failure::kOther;
  }
}

// Call it straight after the call that failed: another Windows call in between, even CloseHandle,
// may replace the thread's error code.
base::Failure last_failure() { return failure_of(GetLastError()); }

}  // namespace host::windows
