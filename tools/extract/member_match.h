// Which archive member answers to a wanted name: its last path part equals the
// name, ignoring the case of A-Z only; both / and \ separate path parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace extract {

enum class Match {
  kNone,      // the last path part differs
  kTopLevel,  // matches, and the member sits at the archive's top level
  kInFolder,  // matches, inside a folder (".." counts as a folder)
};

// "/FILE_ID.DIZ" and "./FILE_ID.DIZ" count as top level: their only real
// part is the name itself. The member is always written under the wanted
// name in the current directory, whatever path it carried.
Match match_member(std::string_view stored_name, std::string_view wanted);

// The reason when no member answers: none matched, or none that matched
// was a regular file.
std::string no_such_member(bool saw_other_kind);

// Keeps the winner while members are seen in archive order: the first
// top-level match, else the first match in a folder.
class MemberChoice {
 public:
  // Returns true when `index` becomes the chosen member.
  bool offer(long index, Match match);
  bool found() const { return index_ >= 0; }
  bool top_level() const { return match_ == Match::kTopLevel; }
  long index() const { return index_; }

 private:
  long index_ = -1;
  Match match_ = Match::kNone;
};

// The one rule that picks the member out of a header walk, for every
// format: `match(entry)` says how an entry answers to the name, `usable`
// whether it can be written at all (a link, device or folder never is).
// When the walk stopped at damage (`whole` false), a top-level member read
// before it still counts; anything else might have been beaten by a member
// in the damaged part, so the failure is the walk's `damage`.
struct MemberPick {
  long index = -1;    // into the entries, or -1 with `error` set
  std::string error;
};

template <typename Entry, typename MatchOf, typename Usable>
MemberPick pick_member(const std::vector<Entry>& entries, bool whole, const std::string& damage, MatchOf match,
                       Usable usable) {
  MemberChoice choice;
  bool saw_other_kind = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Match m = match(entries[i]);
    if (m == Match::kNone) continue;
    if (!usable(entries[i])) {
      saw_other_kind = true;
      continue;
    }
    choice.offer(static_cast<long>(i), m);
  }
  if (!whole && !(choice.found() && choice.top_level())) return {-1, damage};
  if (!choice.found()) return {-1, no_such_member(saw_other_kind)};
  return {choice.index(), {}};
}

}  // namespace extract
