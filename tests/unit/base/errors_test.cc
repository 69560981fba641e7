#include "base/errors.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(ErrorText, EveryRowHasItsMessage) {
  const struct { ErrorCode code; std::string_view text; } kRows[] = {
      {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"},
      {11, "Division by zero"}, {14, "Out of string space"}, {16, "String formula too complex"},
      {19, "No RESUME"}, {20, "RESUME without error"}, {24, "Device timeout"},
      {25, "Device fault"}, {27, "Out of paper"}, {52, "Bad file name or number"},
      {53, "File not found"}, {54, "Bad file mode"}, {55, "File already open"},
      {57, "Device I/O error"}, {61, "Disk full"}, {62, "Input past end of file"},
      {64, "Bad file name"}, {67, "Too many files"}, {68, "Device unavailable"},
      {70, "Permission denied"}, {71, "Disk not ready"}, {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"}, {255, "Unprintable error"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(error_text(row.code), row.text);
  }
}

TEST(ErrorText, CodesWithoutARowAreUnprintable) {
  for (ErrorCode c : {0, 1, 2, 3, 4, 8, 21, 51, 56, 63, 100, 254, 256, 1000, 65535}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(error_text(c), "Unprintable error");
  }
}

TEST(RaiseError, ThrowsTheCode) {
  try {
    raise_error(code::kDiskFull);
    FAIL() << "raise_error returned";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.code(), 61);
  }
}

}  // namespace
}  // namespace base
