// The result of extracting one member: its bytes (at most 1 MiB), or a short
// reason. `missing_program` names a packaged program that was needed and is
// not on PATH, so the caller can say so once.
#pragma once

#include <string>

namespace extract {

struct Outcome {
  bool ok = false;
  std::string bytes;
  std::string error;
  std::string missing_program;

  static Outcome failure(std::string why) {
    Outcome o;
    o.error = std::move(why);
    return o;
  }
  static Outcome success(std::string bytes) {
    Outcome o;
    o.ok = true;
    o.bytes = std::move(bytes);
    return o;
  }
};

}  // namespace extract
