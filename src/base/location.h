// Where a step stands in the program: fixed per step, written in the
// untrapped-error report as four hex digits, a colon, four hex digits.
#pragma once

#include <cstdint>

namespace base {

struct Location {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const Location&, const Location&) = default;
};

}  // namespace base
