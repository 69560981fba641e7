/*
 * Runs two shared tables of typed lines through reply_value: an accepted line must give exactly
 * its listed value, and a refused line must give an empty optional.
 */
#include "base/reply_rules.h"

#include <gtest/gtest.h>

#include "support/reply_rule_cases.h"

namespace {

// The cases are shared with the reply fuzz target's model.
TEST(ReplyRules, AcceptedLinesAndTheirValues) {
  for (const auto& c : support::accepted_reply_cases()) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    const auto got = base::reply_value(c.line);
    // ASSERT, not EXPECT, because the optional is dereferenced next.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.value);
  }
}

TEST(ReplyRules, RefusedLines) {
  for (const auto line : support::refused_reply_cases()) {
    SCOPED_TRACE(testing::PrintToString(std::string(line)));
    EXPECT_FALSE(base::reply_value(line).has_value());
  }
}

}  // namespace
