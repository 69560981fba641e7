#include "base/reply_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplyRules, AcceptedLinesAndTheirValues) {
  const struct {
    std::string_view line;
    std::string_view value;
  } kCases[] = {
      {"", ""},
      {"     ", ""},
      {" \t\n ", ""},
      {"abc", "abc"},
      {"  C:\\bbs\\files  ", "C:\\bbs\\files"},
      {"\t abc", "abc"},
      {"a b  c ", "a b  c"},
      {"abc\t", "abc\t"},                  // only blanks are dropped at the end
      {"\" a, b \"", " a, b "},            // a quoted value keeps blanks and commas
      {"\"  open to the end, ", "  open to the end, "},
      {"\"abc\"   \t", "abc"},
      {"\"\"", ""},
      {"ab\"c\"", "ab\"c\""},             // a quotation mark not first is a byte
      {"  \"x\"", "x"},
      {"m\xA2sica", "m\xA2sica"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    const auto got = base::reply_value(c.line);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.value);
  }
}

TEST(ReplyRules, RefusedLines) {
  const std::string_view kCases[] = {
      ",", "a,b", "abc,", "  ,  ", "\"a\"b", "\"a\" ,", "\"a\"\"b\"", "\"\"x",
  };
  for (const auto line : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(line)));
    EXPECT_FALSE(base::reply_value(line).has_value());
  }
}

}  // namespace
