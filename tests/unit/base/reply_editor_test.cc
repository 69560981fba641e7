#include "base/reply_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using base::Key;
using base::KeyKind;
using base::ReplyEditor;

// Keys written as text: plain bytes are character keys, <NAME> a named key.
std::vector<Key> keys(std::string_view typed) {
  static const std::map<std::string, KeyKind, std::less<>> kNames = {
      {"BS", KeyKind::kBackspace}, {"DEL", KeyKind::kDelete},  {"L", KeyKind::kLeft},
      {"R", KeyKind::kRight},      {"UP", KeyKind::kUp},       {"DN", KeyKind::kDown},
      {"HOME", KeyKind::kHome},    {"END", KeyKind::kEnd},     {"WL", KeyKind::kWordLeft},
      {"WR", KeyKind::kWordRight}, {"CEND", KeyKind::kCtrlEnd}, {"ESC", KeyKind::kEscape},
      {"INS", KeyKind::kInsert},   {"TAB", KeyKind::kTab},     {"X", KeyKind::kOther}};
  std::vector<Key> out;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == '<') {
      const std::size_t close = typed.find('>', i);
      out.push_back(base::key(kNames.at(std::string(typed.substr(i + 1, close - i - 1)))));
      i = close;
    } else {
      out.push_back(base::char_key(static_cast<unsigned char>(typed[i])));
    }
  }
  return out;
}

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

TEST(ReplyEditor, KeySequencesGiveLines) {
  const struct {
    std::string_view keys;
    std::string_view line;
    std::size_t position;
  } kCases[] = {
      {"abc", "abc", 3},
      {"abc<L><L>X", "aXc", 2},                 // overwrite replaces the byte under the cursor
      {"abc<L><L><INS>XY", "aXYbc", 3},         // insert puts bytes before it
      {"abc<BS>", "ab", 2},
      {"abc<HOME><BS>", "abc", 0},              // Backspace at the start: nothing
      {"abc<L><BS>", "ac", 1},
      {"abc<HOME><DEL>", "bc", 0},
      {"abc<DEL>", "abc", 3},                   // Del at the end: nothing
      {"ab<R>", "ab ", 3},                      // Right at the end enters a blank
      {"ab<HOME><R>", "ab", 1},
      {"abc<HOME><L>", "abc", 0},
      {"abc<HOME><END>", "abc", 3},
      {"one two<WL>", "one two", 4},
      {"one two<WL><WL>", "one two", 0},
      {"one  two<L><L><WL>", "one  two", 5},    // inside a word: to its start
      {"one, two<HOME><WR>", "one, two", 5},    // to the start of the next word
      {"a1-b2 c3<HOME><WR><WR>", "a1-b2 c3", 6},
      {"abc<HOME><WR>", "abc", 3},              // no next word: the end
      {"m\xA2s ok<HOME><WR>", "m\xA2s ok", 2},  // words are ASCII letters and digits only
      {"abcdef<L><L><L><CEND>", "abc", 3},
      {"abcdef<ESC>", "", 0},
      {"abcdef<ESC>x", "x", 1},
      {"<TAB>", "        ", 8},
      {"abc<TAB>", "abc     ", 8},
      {"abcdefgh<TAB>", "abcdefgh        ", 16},
      {"abcdefghij<HOME><TAB>", "        ij", 8},           // blanks entered in overwrite mode
      {"ab<HOME><INS><TAB>", "        ab", 8},             // and in insert mode
      {"ab<UP><DN><X>", "ab", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    const Result r = run(c.keys);
    EXPECT_EQ(r.buffer, c.line);
    EXPECT_EQ(r.position, c.position);
  }
}

TEST(ReplyEditor, KeysThatSwitchInsertModeOff) {
  const struct {
    std::string_view keys;
    bool insert;
  } kCases[] = {
      {"<INS>", true},         {"<INS><INS>", false},   {"a<INS>b", true},
      {"a<INS><BS>", true},    {"a<INS><HOME><DEL>", false}, {"<INS><DEL>", true},
      {"<INS><TAB>", true},    {"<INS><L>", false},     {"<INS><R>", false},
      {"<INS><UP>", false},    {"<INS><DN>", false},    {"<INS><HOME>", false},
      {"<INS><END>", false},   {"<INS><WL>", false},    {"<INS><WR>", false},
      {"<INS><CEND>", false},  {"<INS><ESC>", false},   {"<INS><X>", true},
  };
  for (const auto& c : kCases) {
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
