// The description cleaning rules as tables of cases: a description file's
// lines and the description they give. The cleaner's own tests run every
// case through it, and the description fuzz target holds its plain model
// of the cleaning to the same cases, so that a change of a rule cannot
// leave the model behind.
#pragma once

#include <string>
#include <vector>

namespace support {

struct CleaningCase {
  std::string what;
  std::vector<std::string> lines;
  std::string want;
};

namespace cleaning_detail {
inline std::string x(std::size_t n, char c = 'x') { return std::string(n, c); }
inline std::string b(int code) { return std::string(1, static_cast<char>(code)); }
}  // namespace cleaning_detail

// Trimming, graphic characters, joining and shrinking.
inline const std::vector<CleaningCase>& cleaning_cases() {
  using cleaning_detail::b;
  static const std::vector<CleaningCase> kCases = {
      {"two lines", {"Space game deluxe", "For two players"}, "Space game deluxe For two players "},
      {"no lines", {}, ""},
      {"one blank line", {""}, " "},
      {"many blank lines", {"", "   ", "", " "}, " "},
      {"graphic characters only", {b(201) + b(205) + b(205) + b(187)}, " "},
      {"blank line between", {"A", "", "B"}, "A B "},
      {"blank line first", {"", "Text"}, "Text "},
      {"blanks trimmed and shrunk", {"   Hello   world   ", "  again "}, "Hello world again "},
      {"graphic run before a letter", {"abc" + b(248) + b(248) + b(248) + "def"}, "abc def "},
      {"graphic run at the end", {"abc" + b(248) + b(248)}, "abc "},
      {"graphic first", {b(219) + "abc"}, "abc "},
      {"rule around a title", {b(196) + b(196) + b(196) + " Title " + b(196) + b(196) + b(196)}, "Title "},
      {"rule after a line", {"Foo", b(196) + b(196) + " Bar " + b(196) + b(196)}, "Foo Bar "},
      {"box",
       {b(201) + b(205) + b(205) + b(187), b(186) + " Title " + b(186), b(200) + b(205) + b(205) + b(188)},
       "Title "},
      {"168 is ordinary, 169 graphic", {"a" + b(168) + "b" + b(169) + "c"}, "a" + b(168) + "b c "},
      {"accented letters pass", {b(128) + b(164) + b(165) + b(130)}, b(128) + b(164) + b(165) + b(130) + " "},
      {"tab stays", {"a\tb"}, "a\tb "},
      {"tabs are not trimmed", {"\t a \t"}, "\t a \t "},
      {"graphic before a blank becomes a blank", {"a" + b(200) + " b"}, "a b "},
      {"graphic between graphic and letter", {b(200) + b(201) + "z" + b(202)}, "z "},
      {"one graphic line after text", {"Foo", b(205) + b(205)}, "Foo "},
  };
  return kCases;
}

// Collecting stops once more than 999 characters are held.
inline const std::vector<CleaningCase>& collect_limit_cases() {
  using cleaning_detail::b;
  using cleaning_detail::x;
  static const std::vector<CleaningCase> kCases = {
      {"1,500 letters", {x(1500)}, x(1000)},
      {"999 letters then a line", {x(999), "yyyyy"}, x(999) + " y"},
      {"999 letters alone", {x(999)}, x(999) + " "},
      {"the limit counts blanks before shrinking", {x(500) + x(10, ' ') + x(500, 'y')}, x(500) + " " + x(490, 'y')},
      {"lines after the stop are not read", {x(1200), "more"}, x(1000)},
      {"998 letters then two lines", {x(998), "ab", "cd"}, x(998) + " a"},
      {"graphic characters count only as what they become", {x(998) + b(200) + b(200) + b(200), "z"}, x(998) + " z"},
      {"a line's leading blanks never count, however many", {x(1500, ' ') + "Hello", "again"}, "Hello again "},
      {"a graphic run of any length before a title", {x(2000, b(205)[0]) + "Title"}, "Title "},
      {"blanks within a long line count up to the limit", {"abc" + x(5000, ' ') + "d", "second"}, "abc "},
      {"a long line's trailing blanks never count", {"abc" + x(5000, ' '), "second"}, "abc second "},
  };
  return kCases;
}

}  // namespace support
