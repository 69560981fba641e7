/*
 * Checks the byte-string helpers for comparing, joining, searching, cutting, lowering case and
 * trimming, mostly with tables of worked cases. Strings are raw bytes that may hold NUL or values
 * above 0x7F, so literals with an embedded NUL need the s suffix to keep their full length.
 * Illegal arguments raise a code, which code_of hands back for comparison.
 */
#include "base/text.h"

#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/raised_code.h"

namespace base {
namespace {

using namespace std::string_literals;

using support::code_of;

TEST(Text, CompareOrdersBytesUnsignedAndPrefixFirst) {
  // The row "\x7f" before "\x80" needs unsigned bytes: as a signed char, 0x80 would be -128 and
  // sort first.
  const struct { std::string a, b; int want; } kCases[] = {
      {"abc", "abc", 0},     {"", "", 0},          {"ab", "abc", -1},  {"abc", "ab", 1},
      {"a", "B", 1},         {"\x7f", "\x80", -1}, {"\xa2", "z", 1},   {"", "\0"s, -1},
      {"a\0b"s, "a\0c"s, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
    EXPECT_EQ(text_compare(c.a, c.b), c.want);
  }
}

TEST(Text, ConcatenationStopsAtTheTextLimit) {
  EXPECT_EQ(text_concat("ab\0"s, "\xff"), "ab\0\xff"s);
  const std::string half(16383, 'x');
  // 16383 + 16384 = 32767 bytes just fits; the next case joins 32768 and must raise.
  EXPECT_EQ(text_concat(half, half + "y").size(), kMaxTextLength);
  EXPECT_EQ(code_of([&] { text_concat(half + "y", half + "y"); }), code::kIllegalFunctionCall);
}

TEST(Text, CharCodeIsTheFirstByteUnsigned) {
  EXPECT_EQ(char_code("A"), 65);
  // Read as a signed char, this byte would give -94 instead of 162.
  EXPECT_EQ(char_code("\xa2x"), 0xA2);
  EXPECT_EQ(char_code("\0"s), 0);
  EXPECT_EQ(code_of([] { char_code(""); }), code::kIllegalFunctionCall);
}

TEST(Text, FindGivesTheFirstPositionFromOne) {
  // Zero means not found, and an empty pattern also gives zero.
  const struct { std::string t, p; std::size_t want; } kCases[] = {
      {"GAME.ZIP", ".", 5}, {"a.b.c", ".", 2}, {"abc", "abc", 1}, {"abc", "abcd", 0},
      {"abc", "x", 0},      {"", "x", 0},      {"abc", "", 0},     {"x\0y"s, "\0"s, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.t) + " / " + testing::PrintToString(c.p));
    EXPECT_EQ(text_find(c.t, c.p), c.want);
  }
}

TEST(Text, SubstringRangesAndFailures) {
  // Positions count from 1. A count past the end is cut, so {6, 99} gives "ZIP", and a start past
  // the end gives an empty text, not a failure.
  const struct { long start, count; std::string want; } kCases[] = {
      {1, 3, "GAM"}, {6, 3, "ZIP"}, {6, 99, "ZIP"}, {8, 1, "P"}, {9, 1, ""},
      {100, 5, ""},  {3, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
    EXPECT_EQ(text_substring("GAME.ZIP", c.start, c.count), c.want);
  }
  EXPECT_EQ(code_of([] { text_substring("abc", 0, 1); }), code::kIllegalFunctionCall);
  EXPECT_EQ(code_of([] { text_substring("abc", -2, 1); }), code::kIllegalFunctionCall);
  EXPECT_EQ(code_of([] { text_substring("abc", 1, -1); }), code::kIllegalFunctionCall);
}

TEST(Text, LowerCaseTouchesOnlyAToZ) {
  // The bytes @ [ ` { lie directly beside the two letter ranges and catch a bound that is off by
  // one.
  EXPECT_EQ(lower_case("GAME.ZIP @[`{ \x80\x90\xa5 Zz"), "game.zip @[`{ \x80\x90\xa5 zz");
}

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(trim_leading("  \tab  "), "\tab  ");
  EXPECT_EQ(trim_trailing("  ab\t  "), "  ab\t");
  EXPECT_EQ(trim_leading("    "), "");
  EXPECT_EQ(trim_trailing("    "), "");
  // A NUL is neither a blank nor the end of the text.
  EXPECT_EQ(trim_trailing("a\0 "s), "a\0"s);
}

}  // namespace
}  // namespace base
