/*
 * Works on borrowed views and returns Text results by value, turning 1-based positions into
 * 0-based offsets inside, which leaves 0 free to mean absent.
 */
#include "base/text.h"

#include <algorithm>
#include <new>

#include "base/ascii.h"
#include "base/errors.h"

namespace base {

int text_compare(std::string_view a, std::string_view b) {
  // std::char_traits<char> orders bytes as unsigned char.
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

Text text_concat(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > kMaxTextLength) raise_error(code::kIllegalFunctionCall);
  try {
    Text out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
  } catch (const std::bad_alloc&) {
    // Turned into an error code so that a trap can handle it like other raised codes.
    raise_error(code::kOutOfStringSpace);
  }
}

int char_code(std::string_view t) {
  if (t.empty()) raise_error(code::kIllegalFunctionCall);
  // The cast keeps high bytes positive where char is signed: 0xE9 gives 233, not -23.
  return static_cast<unsigned char>(t.front());
}

std::size_t text_find(std::string_view t, std::string_view pattern) {
  // Without this, find would match at offset 0 and the result would be 1.
  if (pattern.empty()) return 0;
  const std::size_t at = t.find(pattern);
  return at == std::string_view::npos ? 0 : at + 1;
}

Text text_substring(std::string_view t, long start, long count) {
  if (start < 1 || count < 0) raise_error(code::kIllegalFunctionCall);
  const auto from = static_cast<unsigned long>(start - 1);
  if (from >= t.size()) return Text();
  // substr cuts an overlong count: "ABC" with start 3 and count 5 gives "C".
  return Text(t.substr(from, static_cast<unsigned long>(count)));
}

Text lower_case(std::string_view t) { return ascii_lower(t); }

Text trim_leading(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string_view::npos ? Text() : Text(t.substr(first));
}

Text trim_trailing(std::string_view t) {
  const std::size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? Text() : Text(t.substr(0, last + 1));
}

}  // namespace base
