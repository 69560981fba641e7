/*
 * Appends the smallest and the largest code point of each UTF-8 length, one to four bytes, and
 * compares the exact bytes.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(AppendUtf8, EachLengthAtItsBoundaries) {
  const struct {
    char32_t code_point;
    std::string want;
  } kCases[] = {
      {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},           {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    // Text already in the string must stay in front of the new bytes.
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.want);
  }
}

}  // namespace
}  // namespace base
