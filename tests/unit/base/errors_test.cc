/*
 * Checks error_text for each code from 0 to 0xFFFF, and raise_error by the exception it throws.
 * The expected messages are kept as plain text, which message_table parses into a map. A code
 * found there must give its row's message, and any other "Unprintable error".
 */
#include "base/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace base {
namespace {

// The message table as the operator's documentation prints it, one row a
// line: the code, then its message. Every other code is unprintable.
constexpr std::string_view kMessageTable = R"(
5 Illegal function call
6 Overflow
7 Out of memory
11 Division by zero
14 Out of string space
16 String formula too complex
19 No RESUME
20 RESUME without error
24 Device timeout
25 Device fault
27 Out of paper
52 Bad file name or number
53 File not found
54 Bad file mode
55 File already open
57 Device I/O error
61 Disk full
62 Input past end of file
64 Bad file name
67 Too many files
68 Device unavailable
70 Permission denied
71 Disk not ready
72 Disk-media error
75 Path/File access error
76 Path not found
255 Unprintable error
)";

// The >> skips the line break that opens the raw string, and std::ws the blank after the code: "5
// Illegal function call" becomes rows[5].
std::map<int, std::string> message_table() {
  std::map<int, std::string> rows;
  std::istringstream in{std::string(kMessageTable)};
  int code = 0;
  std::string message;
  while (in >> code && std::getline(in >> std::ws, message)) rows[code] = message;
  return rows;
}

TEST(ErrorText, EveryCodeHasTheMessageOfItsRowOrIsUnprintable) {
  const std::map<int, std::string> rows = message_table();
  // Stops a table cut short by parsing from turning missing rows into expected "Unprintable error"
  // texts.
  ASSERT_EQ(rows.size(), 27u);
  for (int c = 0; c <= 0xFFFF; ++c) {
    const auto row = rows.find(c);
    const std::string want = row == rows.end() ? "Unprintable error" : row->second;
    ASSERT_EQ(error_text(static_cast<ErrorCode>(c)), want) << "code " << c;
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
