// A plain model of the text-file line rules, for the fuzz targets to check
// the file module against: CR ends a line and swallows one LF after it, an
// LF not after a line-ending CR is an ordinary byte and so is a CR right
// after such an LF (with LineEnds::kCrOrLf a lone LF ends a line instead),
// NUL is dropped, 0x1A ends the file, and a line that would pass 32,767
// bytes is refused (a description's lines, read in pieces, have no such
// limit: kNoLineLimit). check_line_model() holds the model to the cases that
// the FileTable's own tests read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/file_table.h"
#include "fuzz_check.h"
#include "support/line_rule_cases.h"

namespace fuzz {

constexpr std::size_t kLineLimit = 32767;
constexpr std::size_t kNoLineLimit = static_cast<std::size_t>(-1);

struct ModelLine {
  std::string bytes;
  bool too_long = false;
};

inline std::vector<ModelLine> model_lines(const std::string& file, base::LineEnds ends,
                                          std::size_t limit = kLineLimit) {
  const std::string data = file.substr(0, file.find('\x1a'));
  std::vector<ModelLine> lines;
  std::size_t i = 0;
  while (i < data.size()) {
    ModelLine line;
    bool after_ordinary_lf = false;
    while (i < data.size()) {
      const char c = data[i++];
      if (c == '\r' && !after_ordinary_lf) {
        if (i < data.size() && data[i] == '\n') ++i;
        break;
      }
      if (c == '\n' && ends == base::LineEnds::kCrOrLf) break;
      after_ordinary_lf = c == '\n';
      if (c == '\0') continue;
      if (line.bytes.size() == limit) {
        line.too_long = true;
        break;
      }
      line.bytes.push_back(c);
    }
    lines.push_back(line);
    if (line.too_long) break;
  }
  return lines;
}

// Aborts, naming the case, where the model reads a case of the line rules'
// table otherwise than the table says.
inline void check_line_model() {
  for (const support::LineRuleCase& c : support::line_rule_cases()) {
    const std::vector<ModelLine> got = model_lines(c.bytes, c.ends);
    const bool refused = !got.empty() && got.back().too_long;
    bool same = refused == c.refused_after && got.size() - (refused ? 1 : 0) == c.lines.size();
    for (std::size_t i = 0; same && i < c.lines.size(); ++i) same = got[i].bytes == c.lines[i];
    if (!same) model_out_of_step("text_file_model.h, model_lines", c.what);
  }
}

}  // namespace fuzz
