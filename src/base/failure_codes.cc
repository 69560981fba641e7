/*
 * Maps a file system Failure to an error code, by operation, since one failure can mean different
 * things: kFileNotFound gives 53 when opening to read but 75 when opening to append. The operation
 * functions return nonzero even for kNone, so callers rule out success first.
 */
#include "base/failure_codes.h"

namespace base {

ErrorCode device_code(Failure f) {
  switch (f) {
    case Failure::kLockViolation: return code::kPermissionDenied;
    case Failure::kWriteProtected: return code::kPermissionDenied;
    case Failure::kUnitNotRecognised: return code::kDeviceUnavailable;
    case Failure::kNotReady: return code::kDiskNotReady;
    case Failure::kMediumNotRecognised: return code::kDiskMediaError;
    case Failure::kDeviceIo: return code::kDeviceIoError;
    // Zero can mean "no match" because no error code has that value.
    default: return 0;
  }
}

ErrorCode transfer_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  if (f == Failure::kDiskFull) return code::kDiskFull;
  return code::kPathFileAccessError;
}

ErrorCode open_read_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  switch (f) {
    case Failure::kPathNotFound: return code::kPathNotFound;
    case Failure::kAccessDenied: return code::kPathFileAccessError;
    default: return code::kFileNotFound;
  }
}

ErrorCode open_append_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  if (f == Failure::kPathNotFound) return code::kPathNotFound;
  // try_open_file answers a first kFileNotFound by creating the file, so that failure arrives here
  // only from its second open_append.
  return code::kPathFileAccessError;
}

ErrorCode create_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  switch (f) {
    case Failure::kDirectoryFull:
    // A full disk gives 67 here, but 61 in transfer_code.
    case Failure::kDiskFull: return code::kTooManyFiles;
    case Failure::kFileNotFound: return code::kFileNotFound;
    case Failure::kPathNotFound: return code::kPathNotFound;
    default: return code::kPathFileAccessError;
  }
}

ErrorCode delete_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  // A missing path also gives 53 here, not 76.
  return f == Failure::kAccessDenied ? code::kPathFileAccessError : code::kFileNotFound;
}

ErrorCode change_directory_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  return f == Failure::kAccessDenied ? code::kPathFileAccessError : code::kPathNotFound;
}

}  // namespace base
