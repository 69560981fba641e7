/*
 * Takes a reply from a typed line in one pass from left to right, with i marking the first byte
 * not yet used.
 */
#include "base/reply_rules.h"

namespace base {
namespace {

bool is_skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::string> reply_value(std::string_view line) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && is_skipped(line[i])) ++i;
  std::string value;
  if (i < n && line[i] == '"') {
    const std::size_t start = i + 1;
    const std::size_t close = line.find('"', start);
    if (close == std::string_view::npos) {
      value = std::string(line.substr(start));
      i = n;
    } else {
      value = std::string(line.substr(start, close - start));
      i = close + 1;
    }
  } else {
    const std::size_t comma = line.find(',', i);
    const std::size_t end = comma == std::string_view::npos ? n : comma;
    std::string_view raw = line.substr(i, end - i);
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    value = std::string(raw);
    i = end;
  }
  while (i < n && is_skipped(line[i])) ++i;
  // A, B stops at the comma, so i is short of n and the line is refused. With quotation marks
  // around it, the same text is accepted whole, comma included.
  if (i != n) return std::nullopt;
  return value;
}

}  // namespace base
