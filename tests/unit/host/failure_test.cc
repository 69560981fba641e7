/*
 * Pins, row by row, which base::Failure failure_from_errno gives for an errno value, with several
 * errors sharing one kind.
 */
#include "host/failure.h"

#include <errno.h>

#include <gtest/gtest.h>

namespace host {
namespace {

using base::Failure;

TEST(FailureFromErrno, SortsTheSystemsReportsIntoTheKindsOfTheErrorTables) {
  // Zero has to give kNone, not kOther, or a call without an error would look like a failure.
  // EINVAL and ELOOP have no kind of their own here and give kOther.
  const struct { int error; Failure want; } kCases[] = {
      {ENOENT, Failure::kFileNotFound},      {ENOTDIR, Failure::kPathNotFound},
      {EACCES, Failure::kAccessDenied},      {EPERM, Failure::kAccessDenied},
      {EAGAIN, Failure::kLockViolation},     {ETXTBSY, Failure::kLockViolation},
      {ENOMEM, Failure::kNotEnoughMemory},   {ENOSPC, Failure::kDiskFull},
      {EDQUOT, Failure::kDiskFull},          {EMLINK, Failure::kDirectoryFull},
      {EEXIST, Failure::kAlreadyExists},     {EROFS, Failure::kWriteProtected},
      {ENXIO, Failure::kUnitNotRecognised},  {ENODEV, Failure::kUnitNotRecognised},
      {ENOMEDIUM, Failure::kNotReady},       {EMEDIUMTYPE, Failure::kMediumNotRecognised},
      {EIO, Failure::kDeviceIo},             {EINVAL, Failure::kOther},
      {ELOOP, Failure::kOther},              {0, Failure::kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(failure_from_errno(c.error), c.want);
  }
}

}  // namespace
}  // namespace host
