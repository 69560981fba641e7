// The reply rules as tables of cases: typed lines with the value they give,
// and lines refused. The reply rules' own tests run every case through them,
// and the reply fuzz target holds its plain model of the rules to the same
// cases, so that a change of a rule cannot leave the model behind.
#pragma once

#include <string_view>
#include <vector>

namespace support {

struct AcceptedReply {
  std::string_view line;
  std::string_view value;
};

inline const std::vector<AcceptedReply>& accepted_reply_cases() {
  static const std::vector<AcceptedReply> kCases = {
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
  return kCases;
}

inline const std::vector<std::string_view>& refused_reply_cases() {
  static const std::vector<std::string_view> kCases = {
      ",", "a,b", "abc,", "  ,  ", "\"a\"b", "\"a\" ,", "\"a\"\"b\"", "\"\"x",
  };
  return kCases;
}

}  // namespace support
