// Text strings: 0 to 32,767 bytes of any value in the PC's code page.
// Lengths count bytes; positions count from 1. Failures raise error codes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

// Comparison: equal when the same bytes; the order is by the first differing
// byte taken as unsigned, a prefix being the smaller.
int text_compare(std::string_view a, std::string_view b);

// The bytes of a, then those of b; longer than 32,767 bytes raises 5.
Text text_concat(std::string_view a, std::string_view b);

// The value of the first byte, 0 to 255; an empty text raises 5.
int char_code(std::string_view t);

// Position of the first occurrence of a non-empty pattern, 0 when absent.
std::size_t text_find(std::string_view t, std::string_view pattern);

// Substring from position start (1-based) of at most count bytes. A start
// below 1 or a negative count raises 5; a start past the end gives "".
Text text_substring(std::string_view t, long start, long count);

// A to Z become a to z; every other byte stays.
Text lower_case(std::string_view t);

// Blanks (0x20 only) removed at the start, at the end.
Text trim_leading(std::string_view t);
Text trim_trailing(std::string_view t);

}  // namespace base
