#include "member_match.h"

#include "base/ascii.h"

namespace extract {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

Match match_member(std::string_view stored_name, std::string_view wanted) {
  std::size_t end = stored_name.size();
  // A folder entry ("DIR/") has an empty last part and matches nothing.
  std::size_t start = end;
  while (start > 0 && !is_separator(stored_name[start - 1])) --start;
  if (!base::equal_ignoring_ascii_case(stored_name.substr(start), wanted)) return Match::kNone;
  // Any real part before the last one puts the member in a folder.
  std::size_t i = 0;
  while (i < start) {
    std::size_t j = i;
    while (j < start && !is_separator(stored_name[j])) ++j;
    const std::string_view part = stored_name.substr(i, j - i);
    if (!part.empty() && part != ".") return Match::kInFolder;
    i = j + 1;
  }
  return Match::kTopLevel;
}

std::string no_such_member(bool saw_other_kind) {
  return saw_other_kind ? "no such member that is a regular file" : "no such member";
}

bool MemberChoice::offer(long index, Match match) {
  if (match == Match::kNone || match_ == Match::kTopLevel) return false;
  if (match == Match::kInFolder && index_ >= 0) return false;
  index_ = index;
  match_ = match;
  return true;
}

}  // namespace extract
