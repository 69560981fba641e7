// A plain model of the text-file line rules, for the fuzz targets to check
// the file module against: CR ends a line and swallows one LF after it, an
// LF not after a line-ending CR is an ordinary byte and so is a CR right
// after such an LF, NUL is dropped, 0x1A ends the file, and a line that
// would pass 32,767 bytes is refused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fuzz {

constexpr std::size_t kLineLimit = 32767;

struct ModelLine {
  std::string bytes;
  bool too_long = false;
};

inline std::vector<ModelLine> model_lines(const std::string& file) {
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
      after_ordinary_lf = c == '\n';
      if (c == '\0') continue;
      if (line.bytes.size() == kLineLimit) {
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

}  // namespace fuzz
