// The error code that a call raises, or 0 when it raises none: tests check
// the exact code of a failure, never "some failure".
#pragma once

#include <functional>

#include "base/errors.h"

namespace support {

inline base::ErrorCode code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const base::RaisedError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace support
