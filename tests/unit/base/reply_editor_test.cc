#include "base/reply_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/editing_cases.h"

namespace {

using base::Key;
using base::KeyKind;
using base::ReplyEditor;
using support::keys;

struct Result {
  std::string buffer;
  std::size_t position;
  bool insert;
  int beeps;
};

Result run(std::string_view typed) {
  ReplyEditor editor;
  int beeps = 0;
  for (const Key k : keys(typed)) {
    EXPECT_EQ(editor.feed(k), ReplyEditor::Outcome::kEditing);
    beeps += editor.beeped() ? 1 : 0;
  }
  return {editor.buffer(), editor.position(), editor.insert_mode(), beeps};
}

// The cases of these two tests are shared with the reply fuzz target's
// per-key oracle.
TEST(ReplyEditor, KeySequencesGiveLines) {
  for (const auto& c : support::editing_cases()) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    const Result r = run(c.keys);
    EXPECT_EQ(r.buffer, c.line);
    EXPECT_EQ(r.position, c.position);
  }
}

TEST(ReplyEditor, KeysThatSwitchInsertModeOff) {
  for (const auto& c : support::insert_mode_cases()) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    EXPECT_EQ(run(c.keys).insert, c.insert);
  }
  // Right at the end, in insert mode, switches it off, then enters its blank.
  const Result r = run("ab<INS><R>");
  EXPECT_EQ(r.buffer, "ab ");
  EXPECT_FALSE(r.insert);
}

TEST(ReplyEditor, LineOf4096BytesRefusesMoreWithBeep) {
  // The host's path limit: a full path of 4,096 bytes can be typed, no more.
  const std::size_t n = ReplyEditor::kMaxLength;
  ASSERT_EQ(n, 4096u);
  const std::string full(n, 'a');
  const struct {
    std::string keys;
    std::string line;
    int beeps;
  } kCases[] = {
      {full, full, 0},
      {full + "b", full, 1},
      {full + "<R>", full, 1},
      {full + "<TAB>", full, 1},
      {std::string(n - 3, 'a') + "<TAB>", std::string(n - 3, 'a') + "   ", 0},   // Tab fills to the limit
      {std::string(n - 3, 'a') + "<TAB><TAB>", std::string(n - 3, 'a') + "   ", 1},
      {full + "<HOME>b", "b" + full.substr(1), 0},   // overwriting does not lengthen it
      {full + "<HOME><INS>b", full, 1},
      {full + "<BS>b", full.substr(1) + "b", 0},
      {std::string(300, 'a'), std::string(300, 'a'), 0},  // past 255, DOS's limit
      {"ab<UP>", "ab", 1},
      {"ab<X>", "ab", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys.size());
    const Result r = run(c.keys);
    EXPECT_EQ(r.buffer, c.line);
    EXPECT_EQ(r.beeps, c.beeps);
  }
}

TEST(ReplyEditor, EnterAndBreakEndTheLineWhereverTheCursorIs) {
  ReplyEditor editor;
  for (const Key k : keys("abc<HOME><INS>")) editor.feed(k);
  EXPECT_EQ(editor.feed(base::key(KeyKind::kEnter)), ReplyEditor::Outcome::kEnter);
  EXPECT_EQ(editor.buffer(), "abc");
  EXPECT_FALSE(editor.insert_mode());
  EXPECT_EQ(editor.feed(base::key(KeyKind::kBreak)), ReplyEditor::Outcome::kBreak);
}

}  // namespace
