// Which archive member answers to a wanted name: its last path part equals the
// name, ignoring the case of A-Z only; both / and \ separate path parts.
#pragma once

#include <string_view>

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

}  // namespace extract
