#include "rar.h"

#include <archive.h>
#include <archive_entry.h>

#include "archive_view.h"
#include "handoff.h"
#include "libarchive_reader.h"
#include "member_check.h"
#include "member_match.h"
#include "readers.h"
#include "rar_headers.h"

namespace extract {

namespace {

MemberCheck check_of(const RarEntry& e) { return {e.unpacked_size, e.crc, e.blake2sp}; }

std::string method_name(const RarArchive& arc, const RarEntry& e) {
  if (arc.rar5) return e.version == 0 ? "RAR 5 compression" : "RAR 7 compression";
  if (e.version < 20) return "RAR 1.5 compression";
  if (e.version < 29) return "RAR 2.0 compression";
  return "RAR 2.9 compression";
}

// A stored member: its bytes as they stand in the archive.
Reader stored_reader(const ByteSource& src, const RarEntry& e) {
  Reader r;
  r.name = "the archive itself";
  r.run = [&src, &e](MemberData& data) {
    ReaderRun out;
    if (e.unpacked_size && e.packed_size != *e.unpacked_size) {
      out.error = "damaged file header";
      return out;
    }
    char buf[65536];
    for (std::uint64_t at = 0; at < e.packed_size;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, e.packed_size - at));
      if (!src.read_at(e.data_offset + at, buf, n)) {
        out.error = "archive truncated";
        return out;
      }
      if (!data.take(buf, n)) break;
      at += n;
    }
    return out;
  };
  return r;
}

// Whether libarchive can decode this member: it decodes every compressed
// RAR 4 member with the 2.9 method, stops at the first solid member, and
// takes the CRC of a header that holds an old comment block over the comment
// too, so that it finds such headers damaged.
bool libarchive_decodes(const RarArchive& arc, const RarEntry& e) {
  if (arc.rar5) return e.version == 0;
  if (e.version < 29 || arc.comment_in_header) return false;
  for (const RarEntry& before : arc.entries) {
    if (before.index > e.index) break;
    if (before.solid || before.comment_in_header) return false;
  }
  return true;
}

Reader libarchive_reader(int fd, const ByteSource& src, std::uint64_t offset, const RarEntry& e) {
  Reader reader;
  reader.name = "libarchive";
  reader.run = [fd, &src, offset, &e](MemberData& data) {
    ReaderRun out;
    ArchivePtr a = open_libarchive(fd, offset, src.size(), LibarchiveFormat::kRar, out.error);
    if (!a) return out;
    for (long index = 0;; ++index) {
      struct archive_entry* entry = nullptr;
      const int r = archive_read_next_header(a.get(), &entry);
      if (r == ARCHIVE_EOF) {
        out.error = "libarchive did not find the member";
        return out;
      }
      if (r < ARCHIVE_WARN) {
        out.error = libarchive_error(a.get(), "damaged archive");
        return out;
      }
      if (index < e.index) continue;
      // Its own count of entries must agree with our walk's.
      if (archive_entry_size_is_set(entry) && e.unpacked_size &&
          static_cast<std::uint64_t>(archive_entry_size(entry)) != *e.unpacked_size) {
        out.error = "libarchive gave another member";
        return out;
      }
      char buf[65536];
      for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
          out.error = libarchive_error(a.get(), "damaged member");
          return out;
        }
        if (!data.take(buf, static_cast<std::size_t>(n))) break;
      }
      return out;
    }
  };
  return reader;
}

// unar picks a member by its place among the file headers, as lsar counts
// them; whatever it writes is checked, so a miscount can only fail. Behind
// a self-extractor's program it gets the archive up to the member, without
// the data of the members before it unless it must decode them first (a
// solid archive); the copy is made only when unar is to run.
Reader unar_reader(int fd, std::uint64_t offset, const RarArchive& arc, const RarEntry& e) {
  Reader r;
  r.name = "unar";
  r.handoff = true;
  r.run = [fd, offset, &arc, &e](MemberData& data) {
    bool solid = arc.solid || e.solid;
    std::vector<ByteRange> others;
    for (const RarEntry& before : arc.entries) {
      if (before.index >= e.index) break;
      solid = solid || before.solid;
      others.push_back({before.data_offset, before.data_offset + before.packed_size});
    }
    if (solid) others.clear();
    const ArchiveView view(fd, offset, e.data_offset + e.packed_size, others);
    if (!view.ok()) return ReaderRun{false, view.error()};
    return handoff_reader("unar", {"-o", "-", "-no-recursion", "-indexes", "/dev/fd/4", std::to_string(e.index)},
                          view.fd(), 1)
        .run(data);
  };
  return r;
}

// The member whose data a file reference repeats: an earlier member stored
// under the name the reference gives.
const RarEntry* referenced(const RarArchive& arc, const RarEntry& ref) {
  for (const RarEntry& e : arc.entries) {
    if (e.index >= ref.index) break;
    if (e.old_version) continue;
    if (e.name == ref.copy_of || (!e.utf8_name.empty() && e.utf8_name == ref.copy_of)) return &e;
  }
  return nullptr;
}

Match best_match(const RarEntry& e, const std::string& wanted) {
  const Match by_bytes = match_member(e.name, wanted);
  if (by_bytes == Match::kTopLevel || e.utf8_name.empty()) return by_bytes;
  const Match by_utf8 = match_member(e.utf8_name, wanted);
  return by_utf8 != Match::kNone ? by_utf8 : by_bytes;
}

}  // namespace

ArchiveFormat probe_rar(const ByteSource& src, std::uint64_t offset) {
  switch (rar_signature_at(src, offset)) {
    case 4: return ArchiveFormat::kRar4;
    case 5: return ArchiveFormat::kRar5;
    default: return ArchiveFormat::kUnknown;
  }
}

Outcome extract_rar(int fd, const ByteSource& src, std::uint64_t offset, const std::string& wanted) {
  RarArchive arc;
  const bool whole = read_rar_headers(src, offset, arc);
  const MemberPick pick = pick_member(
      arc.entries, whole, arc.error,
      [&](const RarEntry& e) {
        // An older version is shown by RAR as NAME;N, never as NAME itself.
        return e.old_version ? Match::kNone : best_match(e, wanted);
      },
      [](const RarEntry& e) { return e.regular() || e.kind == RarEntry::Kind::kFileCopy; });
  if (pick.index < 0) return Outcome::failure(pick.error);
  const RarEntry* e = &arc.entries[static_cast<std::size_t>(pick.index)];
  if (e->kind == RarEntry::Kind::kFileCopy) {
    if (e->encrypted) return Outcome::failure("the member is encrypted");
    const RarEntry* target = referenced(arc, *e);
    if (target == nullptr || !target->regular()) {
      return Outcome::failure("the member is a reference to '" + e->copy_of + "', which the archive does not hold as a file");
    }
    e = target;
  }
  if (e->encrypted) return Outcome::failure("the member is encrypted");
  if (e->continued_from || e->continued_in) {
    return Outcome::failure("the member spans volumes: only part of it is in this one");
  }
  if (e->unpacked_size && *e->unpacked_size > kReadCap) return Outcome::failure(too_big_to_check());
  if (e->stored) return read_in_order({stored_reader(src, *e)}, check_of(*e), "stored member");
  std::vector<Reader> readers;
  if (libarchive_decodes(arc, *e)) readers.push_back(libarchive_reader(fd, src, offset, *e));
  readers.push_back(unar_reader(fd, offset, arc, *e));
  return read_in_order(readers, check_of(*e), method_name(arc, *e));
}

}  // namespace extract
