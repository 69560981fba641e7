// The text-file line rules as a table of cases: a file's bytes, the line
// ends it is read with, the lines it gives in order and whether the next
// line is then refused for passing the text limit. The FileTable's tests read
// every case through the file module, and the fuzz targets' line model must
// give the same, so a change of a rule cannot leave the model behind.
#pragma once

#include <string>
#include <vector>

#include "base/file_table.h"

namespace support {

struct LineRuleCase {
  std::string what;
  std::string bytes;
  base::LineEnds ends;
  std::vector<std::string> lines;
  bool refused_after = false;  // the line after these fails with 5
};

inline const std::vector<LineRuleCase>& line_rule_cases() {
  using namespace std::string_literals;
  using base::LineEnds;
  const std::string x511(511, 'x'), x512(512, 'x'), y1500(1500, 'y');
  const std::string a32767(32767, 'a'), b32768(32768, 'b');
  static const std::vector<LineRuleCase> kCases = {
      {"last line without a line end", "A\r\nB", LineEnds::kCr, {"A", "B"}},
      {"no empty line after the last CR LF", "A\r\nB\r\n", LineEnds::kCr, {"A", "B"}},
      {"the mark is never part of a line", "A\r\nB\r\n\x1a", LineEnds::kCr, {"A", "B"}},
      {"nothing behind a mark is read", "A\r\n\x1aHIDDEN\r\n", LineEnds::kCr, {"A"}},
      {"a mark right after the text", "A\x1a", LineEnds::kCr, {"A"}},
      {"empty file", "", LineEnds::kCr, {}},
      {"a mark first", "\x1aTEXT\r\n", LineEnds::kCr, {}},
      {"an empty line", "\r\n", LineEnds::kCr, {""}},
      {"an empty line between", "A\r\n\r\nB", LineEnds::kCr, {"A", "", "B"}},
      {"a lone LF is an ordinary byte", "A\nB\r\n", LineEnds::kCr, {"A\nB"}},
      {"a lone LF alone", "\n", LineEnds::kCr, {"\n"}},
      {"a CR alone ends the line", "A\rB\r\n", LineEnds::kCr, {"A", "B"}},
      {"CR, then CR LF", "A\r\r\nB\r\n", LineEnds::kCr, {"A", "", "B"}},
      {"two CRs", "\r\r", LineEnds::kCr, {"", ""}},
      {"a last CR", "A\r", LineEnds::kCr, {"A"}},
      {"a CR right after a lone LF is ordinary", "A\n\rB\r\n", LineEnds::kCr, {"A\n\rB"}},
      {"... after a run of them too", "A\n\n\rB\r", LineEnds::kCr, {"A\n\n\rB"}},
      {"... but only the one right after it", "A\n\r\rB", LineEnds::kCr, {"A\n\r", "B"}},
      {"NUL dropped", "A\0B\0\r\n\0"s, LineEnds::kCr, {"AB", ""}},
      {"every other byte kept", "\xa2\xff\x01\t\r\n", LineEnds::kCr, {"\xa2\xff\x01\t"}},
      {"CR LF across blocks", x511 + "\r\nB", LineEnds::kCr, {x511, "B"}},
      {"CR LF at a block's start", x512 + "\r\nB", LineEnds::kCr, {x512, "B"}},
      {"CR then a mark across blocks", x511 + "\r\x1a", LineEnds::kCr, {x511}},
      {"a line of three blocks", y1500 + "\r\n", LineEnds::kCr, {y1500}},
      {"a line at the limit, then one past it", a32767 + "\r\n" + b32768 + "\r\n", LineEnds::kCr, {a32767}, true},
      {"LF lines: a lone LF ends the line", "A\nB\r\n", LineEnds::kCrOrLf, {"A", "B"}},
      {"LF lines: a lone LF alone", "\n", LineEnds::kCrOrLf, {""}},
      {"LF lines: a last LF", "A\n", LineEnds::kCrOrLf, {"A"}},
      {"LF lines: two LFs", "A\n\nB", LineEnds::kCrOrLf, {"A", "", "B"}},
      {"LF lines: CR LF is one end", "A\r\nB\r\n", LineEnds::kCrOrLf, {"A", "B"}},
      {"LF lines: a CR after an LF ends a line of its own", "A\n\rB\r\n", LineEnds::kCrOrLf, {"A", "", "B"}},
      {"LF lines: LF, CR LF, blank, CR LF", "\x07\n\r\n \r\n", LineEnds::kCrOrLf, {"\x07", "", " "}},
      {"LF lines: NUL dropped", "A\0\nB\0"s, LineEnds::kCrOrLf, {"A", "B"}},
      {"LF lines: the mark ends the file", "A\nB\x1a\nC", LineEnds::kCrOrLf, {"A", "B"}},
      {"LF lines: LF across blocks", x511 + "\nB", LineEnds::kCrOrLf, {x511, "B"}},
      {"LF lines: LF at a block's start", x512 + "\nB", LineEnds::kCrOrLf, {x512, "B"}},
      {"LF lines: a line at the limit, then one past it", a32767 + "\n" + b32768 + "\n", LineEnds::kCrOrLf, {a32767},
       true},
  };
  return kCases;
}

}  // namespace support
