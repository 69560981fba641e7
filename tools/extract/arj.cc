#include "arj.h"

#include <optional>
#include <string_view>
#include <vector>

#include "archive_view.h"
#include "arj_decoder.h"
#include "arj_headers.h"
#include "handoff.h"
#include "member_check.h"
#include "member_match.h"
#include "reader_patterns.h"
#include "readers.h"

namespace extract {

ArchiveFormat probe_arj(const ByteSource& src, std::uint64_t offset) {
  unsigned char id[2];
  if (!src.read_at(offset, id, 2) || id[0] != 0x60 || id[1] != 0xEA) return ArchiveFormat::kUnknown;
  return arj_main_header_at(src, offset) ? ArchiveFormat::kArj : ArchiveFormat::kUnknown;
}

Outcome extract_arj(int fd, const ByteSource& source, std::uint64_t offset, const std::string& wanted) {
  std::vector<ArjEntry> entries;
  std::string error;
  const bool whole = read_arj_headers(source, offset, entries, error);
  const MemberPick pick = pick_member(
      entries, whole, error, [&](const ArjEntry& e) { return match_member(e.name, wanted); },
      [](const ArjEntry& e) { return e.regular(); });
  if (pick.index < 0) return Outcome::failure(pick.error);
  const ArjEntry& entry = entries[static_cast<std::size_t>(pick.index)];
  if (entry.garbled()) return Outcome::failure("the member is garbled (password protected)");
  if (entry.continued_in() || entry.continued_from()) {
    return Outcome::failure("the member spans volumes: only part of it is in this one");
  }
  const MemberCheck check{std::uint64_t{entry.original_size}, entry.crc, std::nullopt};
  if (entry.original_size > kReadCap) return Outcome::failure(too_big_to_check());

  // Our own decoder first; the packaged readers only for a member it cannot
  // decode or whose bytes fail the check.
  std::vector<Reader> readers;
  if (arj_method_decoded(entry.method)) {
    readers.push_back(
        arj_decoder_reader(source, entry.data_offset, entry.compressed_size, entry.method, entry.original_size));
  }

  // The member is chosen by its number in the archive, so no name is ever
  // taken for a wildcard; "/dev/fd/4." is the archive we parsed (the final
  // dot keeps arj from adding ".arj"); -jw sends the member to our pipe on
  // descriptor 3; -+ ignores ARJ_SW, -y and -i answer and show nothing.
  // 7zz reads ARJ too, and more of an archive cut short.
  // Behind a self-extractor's program, the readers get the archive up to
  // the member, the data of the members before it left out, and an end;
  // that view is made only when a packaged reader is to run.
  std::optional<ArchiveView> view;
  const auto packaged = [&](const std::string& program, std::vector<std::string> args, int output_fd) {
    // Named as this host names the reader (7z for 7zz on Windows).
    Reader r;
    r.name = reader_name(program);
    r.handoff = true;
    r.run = [&, program, args = std::move(args), output_fd](MemberData& data) {
      if (!view) {
        std::vector<ByteRange> others;
        for (const ArjEntry& e : entries) {
          if (e.number == entry.number) break;
          others.push_back({e.data_offset, e.data_offset + e.compressed_size});
        }
        view.emplace(fd, offset, entry.data_offset + entry.compressed_size, others,
                     std::string_view("\x60\xEA\x00\x00", 4));
      }
      if (!view->ok()) return ReaderRun{false, view->error()};
      return handoff_reader(program, args, view->fd(), output_fd).run(data);
    };
    return r;
  };
  std::vector<std::string> seven{"e", "-so", "-tarj", "-bso0", "-bse0", "-bsp0", "-y"};
  for (auto& a : seven_zip_selection(entry.name, false)) seven.push_back(std::move(a));
  seven.insert(seven.end(), {"--", "/dev/fd/4"});
  readers.push_back(packaged(
      "arj", {"e", "-+", "-y", "-i", "-jw/dev/fd/3", "/dev/fd/4.", "-#", std::to_string(entry.number)}, 3));
  readers.push_back(packaged("7zz", std::move(seven), 1));
  return read_in_order(readers, check, "ARJ");
}

}  // namespace extract
