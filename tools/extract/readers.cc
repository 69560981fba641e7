/*
 * Tries the readers in the given order, each on a fresh MemberData, and returns the first output
 * that verify accepts. Missing programs and failures are gathered separately, because the final
 * message depends on whether any reader ran at all.
 */
#include "readers.h"

namespace extract {

namespace {

std::string either(const std::vector<std::string>& names) {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return s;
}

}  // namespace

Outcome read_in_order(const std::vector<Reader>& readers, const MemberCheck& check, const std::string& subject) {
  std::vector<std::string> missing;
  std::string failure;  // from the first reader that ran
  bool ran = false;
  for (const Reader& reader : readers) {
    MemberData data;
    std::string error;
    // A failed preparation ends the whole search; the readers left are not tried.
    if (!prepare_data(check, data, error)) return Outcome::failure(error);
    const ReaderRun run = reader.run(data);
    if (run.missing) {
      missing.push_back(reader.name);
      // Only a program missing after some reader ran is added; one missing earlier goes
      // unmentioned once a later reader runs and fails.
      if (ran) failure += "; " + reader.name + " is not on PATH";
      continue;
    }
    std::string why = run.error;
    if (why.empty()) {
      why = verify(data, check);
      if (why.empty()) return Outcome::success(data.kept());
      if (reader.handoff) why = reader.name + " could not extract it: " + why;
    }
    if (!ran) {
      failure = why;
      ran = true;
    } else {
      // Only the name is added: this reader's own reason in `why` is dropped.
      failure += "; nor could " + reader.name;
    }
  }
  if (!ran && !missing.empty()) {
    Outcome o = Outcome::failure(subject + " needs " + either(missing) +
                                 (missing.size() == 1 ? ", which is not on PATH" : ", and neither is on PATH"));
    o.missing_program = either(missing);
    return o;
  }
  if (!ran) return Outcome::failure(subject + ": no reader here decodes it");
  return Outcome::failure(subject + ": " + failure);
}

}  // namespace extract
