// The readers of one member, tried in the order its format's header walk
// chose: a decoder in this process (zlib or libarchive, or the archive's own
// bytes for a stored member), then the packaged programs. Each output is checked
// against what the member's own headers say; the first that passes is the
// member, and the failures of the others are joined by one rule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "member_check.h"
#include "member_data.h"
#include "outcome.h"

namespace extract {

struct ReaderRun {
  bool missing = false;  // a packaged program that is not on PATH
  std::string error;     // why it gave nothing to check; empty when it gave bytes
};

struct Reader {
  std::string name;      // "zlib", "libarchive", "unzip", ...
  bool handoff = false;  // a packaged program: its failures are said with its name
  std::function<ReaderRun(MemberData& data)> run;
};

// The member read by the first reader whose bytes pass `check`. When none
// does, the failure says `subject` and
//   - when no reader could run: "SUBJECT needs A, which is not on PATH" (or
//     "needs A or B, and neither is on PATH"), with `missing_program` set so
//     that it is said once per call;
//   - else "SUBJECT: " the first failure, then "; nor could B" for each
//     later reader that failed too, "; B is not on PATH" for one missing.
Outcome read_in_order(const std::vector<Reader>& readers, const MemberCheck& check, const std::string& subject);

}  // namespace extract
