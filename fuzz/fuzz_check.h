// The fuzz targets' checks: a failed one names itself (file, line and the
// condition) on standard error before it aborts, so that a finding says
// which property broke, not only that one did. While a target checks a
// case of the table that the rule's own tests read, a failure names the case
// too: where that happens before any input is read, the model is stale, not
// the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// The case of a rule's table being checked, or empty.
inline std::string_view& case_in_check() {
  static std::string_view what;
  return what;
}

[[noreturn]] inline void check_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  const std::string_view what = case_in_check();
  if (!what.empty()) {
    std::fprintf(stderr, "  at the case \"%.*s\" of the rule's own table of cases\n", static_cast<int>(what.size()),
                 what.data());
  }
  std::abort();
}

// A model that disagrees with its rule's own table of cases.
[[noreturn]] inline void model_out_of_step(const char* model, std::string_view what) {
  std::fprintf(stderr, "fuzz model out of step with its rule's cases: %s, case \"%.*s\"\n", model,
               static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::check_failed(#condition, __FILE__, __LINE__))
