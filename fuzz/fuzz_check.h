// The fuzz targets' checks: a failed one names itself (file, line and the
// condition) on standard error before it aborts, so that a finding says
// which property broke, not only that one did.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void check_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  std::abort();
}

// A model that disagrees with its rule's own table of cases: the model is
// stale, not the input.
[[noreturn]] inline void model_out_of_step(const char* model, const std::string_view what) {
  std::fprintf(stderr, "fuzz model out of step with its rule's cases: %s, case \"%.*s\"\n", model,
               static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::check_failed(#condition, __FILE__, __LINE__))
