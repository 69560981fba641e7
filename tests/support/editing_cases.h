// The reply editor's editing table as cases: keys written as text (plain
// bytes are character keys, <NAME> a named key) with the line and cursor
// position, or the insert mode, they leave. The editor's own tests run
// every case through it, and the reply fuzz target holds its per-key oracle
// to the same key sequences, so that a change of a rule cannot leave the
// oracle behind.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"

namespace support {

inline std::vector<base::Key> keys(std::string_view typed) {
  using base::KeyKind;
  static const std::map<std::string, KeyKind, std::less<>> kNames = {
      {"BS", KeyKind::kBackspace}, {"DEL", KeyKind::kDelete},  {"L", KeyKind::kLeft},
      {"R", KeyKind::kRight},      {"UP", KeyKind::kUp},       {"DN", KeyKind::kDown},
      {"HOME", KeyKind::kHome},    {"END", KeyKind::kEnd},     {"WL", KeyKind::kWordLeft},
      {"WR", KeyKind::kWordRight}, {"CEND", KeyKind::kCtrlEnd}, {"ESC", KeyKind::kEscape},
      {"INS", KeyKind::kInsert},   {"TAB", KeyKind::kTab},     {"X", KeyKind::kOther}};
  std::vector<base::Key> out;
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

struct EditingCase {
  std::string_view keys;
  std::string_view line;
  std::size_t position;
};

inline const std::vector<EditingCase>& editing_cases() {
  static const std::vector<EditingCase> kCases = {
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
  return kCases;
}

struct InsertModeCase {
  std::string_view keys;
  bool insert;
};

inline const std::vector<InsertModeCase>& insert_mode_cases() {
  static const std::vector<InsertModeCase> kCases = {
      {"<INS>", true},         {"<INS><INS>", false},   {"a<INS>b", true},
      {"a<INS><BS>", true},    {"a<INS><HOME><DEL>", false}, {"<INS><DEL>", true},
      {"<INS><TAB>", true},    {"<INS><L>", false},     {"<INS><R>", false},
      {"<INS><UP>", false},    {"<INS><DN>", false},    {"<INS><HOME>", false},
      {"<INS><END>", false},   {"<INS><WL>", false},    {"<INS><WR>", false},
      {"<INS><CEND>", false},  {"<INS><ESC>", false},   {"<INS><X>", true},
  };
  return kCases;
}

}  // namespace support
