#include "zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <clocale>

#include <algorithm>
#include <vector>

#include "handoff.h"
#include "libarchive_reader.h"
#include "member_check.h"
#include "member_data.h"
#include "member_match.h"
#include "zip_headers.h"

namespace extract {

namespace {

bool is_regular(struct archive_entry* e) {
  return archive_entry_filetype(e) == AE_IFREG && archive_entry_hardlink(e) == nullptr &&
         archive_entry_symlink(e) == nullptr;
}

std::string method_name(std::uint16_t method) {
  switch (method) {
    case 1: return "shrink";
    case 2: case 3: case 4: case 5: return "reduce";
    case 6: return "implode";
    case 9: return "deflate64";
    default: return "method " + std::to_string(method);
  }
}

// Our own header of the member libarchive is at: the `occurrence`-th one
// (from 0) stored under this name, in the order of the archive.
const ZipEntry* own_header(const ZipArchive& zip, const std::string& name, std::size_t occurrence) {
  std::vector<const ZipEntry*> same;
  for (const ZipEntry& z : zip.entries) {
    if (z.name == name || (!z.utf8_name.empty() && z.utf8_name == name)) same.push_back(&z);
  }
  std::stable_sort(same.begin(), same.end(),
                   [](const ZipEntry* a, const ZipEntry* b) { return a->local_offset < b->local_offset; });
  return occurrence < same.size() ? same[occurrence] : nullptr;
}

// A method libarchive lacks: unzip first, then 7zz, which also recovers
// members of an archive cut short. Reduce is decoded by neither.
Outcome through_packaged(int fd, const ByteSource& src, std::uint64_t start, const std::string& name,
                         std::size_t occurrence) {
  ZipArchive zip;
  read_zip_headers(src, start, zip);
  const ZipEntry* z = own_header(zip, name, occurrence);
  if (z == nullptr) return Outcome::failure("its zip method is not decoded here, and its own header cannot be read");
  const std::string method = method_name(z->method);
  if (z->method >= 2 && z->method <= 5) {
    return Outcome::failure("zip method " + std::to_string(z->method) + " (reduce), which no reader here decodes");
  }
  if (!z->known) return Outcome::failure("its " + method + " member gives its size and CRC only after its data");
  const MemberCheck check{z->size, z->crc, std::nullopt};
  // "/dev/fd/4" is the archive we opened: the reader reads that very file,
  // and a name it would take for a pattern or an option cannot misfire.
  Outcome by_unzip = extract_through("unzip", {"-p", "-qq", "/dev/fd/4", unzip_literal(z->name)}, fd, 1, check);
  if (by_unzip.ok) return by_unzip;
  std::vector<std::string> args{"e", "-so", "-tzip", "-bso0", "-bse0", "-bsp0", "-y"};
  for (auto& a : seven_zip_selection(z->name, (z->flags & 0x0800) != 0)) args.push_back(std::move(a));
  args.insert(args.end(), {"--", "/dev/fd/4"});
  Outcome by_7zz = extract_through("7zz", args, fd, 1, check);
  if (by_7zz.ok) return by_7zz;
  if (!by_unzip.missing_program.empty() && !by_7zz.missing_program.empty()) {
    by_unzip.error = "its zip method (" + method + ") needs unzip or 7zz, and neither is on PATH";
    return by_unzip;
  }
  if (!by_unzip.missing_program.empty()) return Outcome::failure(method + ": " + by_7zz.error);
  return Outcome::failure(method + ": " + by_unzip.error +
                          (by_7zz.missing_program.empty() ? "; nor could 7zz" : "; 7zz is not on PATH"));
}

Outcome read_member(struct archive* a, struct archive_entry* e, int fd, const ByteSource& src,
                    std::uint64_t start, const std::string& name, std::size_t occurrence) {
  if (archive_entry_is_data_encrypted(e)) return Outcome::failure("the member is encrypted");
  if (archive_entry_size_is_set(e) && static_cast<std::uint64_t>(archive_entry_size(e)) > kReadCap) {
    return Outcome::failure(too_big_to_check());
  }
  MemberData data;
  char buf[65536];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      const std::string why = libarchive_error(a, "damaged member");
      // libarchive names the zip methods it lacks this way.
      if (why.starts_with("Unsupported ZIP compression method") && data.total() == 0) {
        return through_packaged(fd, src, start, name, occurrence);
      }
      return Outcome::failure(why);
    }
    if (!data.take(buf, static_cast<std::size_t>(n))) return Outcome::failure(too_big_to_check());
  }
  // libarchive checked the CRC32 of what it decoded.
  return Outcome::success(data.kept());
}

struct Scan {
  Outcome chosen;
  bool found = false;
  bool saw_other_kind = false;
  bool names_unconverted = false;  // a UTF-8 name could not be had in this locale
  std::string error;
};

Scan scan(int fd, const ByteSource& src, std::uint64_t start, const std::string& wanted) {
  Scan s;
  // An end record that is not this archive's belongs to a zip stored in it:
  // then only the local headers, from the start, are this archive's.
  const LibarchiveFormat format =
      zip_end_record(src, start) == ZipEnd::kOwn ? LibarchiveFormat::kZip : LibarchiveFormat::kZipStreaming;
  ArchivePtr a = open_libarchive(fd, start, src.size(), format, s.error);
  if (!a) return s;
  MemberChoice choice;
  std::vector<std::string> matched;  // the names that matched so far, to count repeats
  for (long index = 0;; ++index) {
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) {
      s.error = libarchive_error(a.get(), "damaged archive");
      return s;
    }
    if (r == ARCHIVE_WARN && libarchive_error(a.get(), "").starts_with("Pathname cannot be converted")) {
      s.names_unconverted = true;
    }
    const char* path = archive_entry_pathname(e);
    if (path == nullptr) path = archive_entry_pathname_utf8(e);
    if (path == nullptr) continue;
    const std::string name(path);
    const Match m = match_member(name, wanted);
    if (m == Match::kNone) continue;
    const auto occurrence = static_cast<std::size_t>(std::count(matched.begin(), matched.end(), name));
    matched.push_back(name);
    if (!is_regular(e)) {
      s.saw_other_kind = true;  // a link, device or folder is never made
      continue;
    }
    if (!choice.offer(index, m)) continue;
    s.found = true;
    s.chosen = read_member(a.get(), e, fd, src, start, name, occurrence);
    if (m == Match::kTopLevel) return s;
  }
  return s;
}

}  // namespace

ArchiveFormat probe_zip(const ByteSource& src, std::uint64_t offset) {
  return zip_signature_at(src, offset) ? ArchiveFormat::kZip : ArchiveFormat::kUnknown;
}

Outcome extract_zip(int fd, const ByteSource& src, std::uint64_t start, const std::string& wanted) {
  Scan s = scan(fd, src, start, wanted);
  // libarchive turns UTF-8 names into the locale's character set: with no
  // locale set (which costs every start time) it cannot, so such an archive
  // is read again under a UTF-8 locale.
  if (s.names_unconverted && (std::setlocale(LC_CTYPE, "C.utf8") != nullptr ||
                              std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr)) {
    s = scan(fd, src, start, wanted);
  }
  // Damage after a member in a folder: a top-level one may have been lost.
  if (!s.error.empty()) return Outcome::failure(s.error);
  if (!s.found) return Outcome::failure(s.saw_other_kind ? "no such member that is a regular file" : "no such member");
  return std::move(s.chosen);
}

}  // namespace extract
