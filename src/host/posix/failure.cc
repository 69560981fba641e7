#include "host/posix/failure.h"

#include <errno.h>

namespace host {

base::Failure failure_from_errno(int error) {
  using base::Failure;
  switch (error) {
    case 0: return Failure::kNone;
    case ENOENT: return Failure::kFileNotFound;
    case ENOTDIR: return Failure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return Failure::kAccessDenied;
    case EAGAIN:     // a mandatory lock
    case ETXTBSY:    // a program being run holds it
    case EBUSY: return Failure::kLockViolation;
    case ENOMEM: return Failure::kNotEnoughMemory;
    case EMLINK: return Failure::kDirectoryFull;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Failure::kDiskFull;  // past the file-size limit: the disk takes no more

    case EEXIST: return Failure::kAlreadyExists;
    case EROFS: return Failure::kWriteProtected;
    case ENXIO:
    case ENODEV: return Failure::kUnitNotRecognised;
    case ENOMEDIUM: return Failure::kNotReady;
    case EMEDIUMTYPE: return Failure::kMediumNotRecognised;
    case EIO: return Failure::kDeviceIo;
    default: return Failure::kOther;
  }
}

}  // namespace host
