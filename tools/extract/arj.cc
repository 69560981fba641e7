#include "arj.h"

#include <sys/stat.h>

#include "arj_headers.h"
#include "byte_source.h"
#include "handoff.h"
#include "member_match.h"

namespace extract {

Outcome extract_arj(int fd, const std::string& wanted) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Outcome::failure("cannot read the archive");
  FdSource source(fd, static_cast<std::uint64_t>(st.st_size));
  std::vector<ArjEntry> entries;
  std::string error;
  const bool whole = read_arj_headers(source, entries, error);
  MemberChoice choice;
  bool saw_other_kind = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Match m = match_member(entries[i].name, wanted);
    if (m == Match::kNone) continue;
    if (!entries[i].regular()) {
      saw_other_kind = true;
      continue;
    }
    choice.offer(static_cast<long>(i), m);
  }
  // A top-level member read before the damage still counts; anything else
  // might have been beaten by a member in the damaged part.
  if (!whole && !(choice.found() && choice.top_level())) return Outcome::failure(error);
  if (!choice.found()) {
    return Outcome::failure(saw_other_kind ? "no such member that is a regular file"
                                           : "no such member");
  }
  const ArjEntry& entry = entries[static_cast<std::size_t>(choice.index())];
  if (entry.garbled()) return Outcome::failure("the member is garbled (password protected)");
  if (entry.split()) return Outcome::failure("the member continues in another volume");

  const std::string arj = find_program("arj");
  if (arj.empty()) {
    Outcome o = Outcome::failure("ARJ archives need arj, which is not on PATH");
    o.missing_program = "arj";
    return o;
  }
  // The member is chosen by its number in the archive, so no name is ever
  // taken for a wildcard; "/dev/fd/4." is the archive we parsed (the final
  // dot keeps arj from adding ".arj"); -jw sends the member to our pipe on
  // descriptor 3; -+ ignores ARJ_SW, -y and -i answer and show nothing.
  HandoffResult r = run_handoff({arj, "e", "-+", "-y", "-i", "-jw/dev/fd/3", "/dev/fd/4.", "-#",
                                 std::to_string(entry.number)},
                                fd, 3);
  if (!r.started) return Outcome::failure("cannot start " + arj);
  if (!r.data.stopped()) {
    if (!r.exited_zero) return Outcome::failure("arj could not extract it (damaged archive?)");
    if (r.data.total() != entry.original_size) {
      return Outcome::failure("arj gave " + std::to_string(r.data.total()) +
                              " bytes where the member holds " +
                              std::to_string(entry.original_size));
    }
    if (r.data.crc() != entry.crc) return Outcome::failure("CRC error");
  }
  Outcome o;
  o.ok = true;
  o.bytes = r.data.kept();
  return o;
}

}  // namespace extract
