#include "zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <clocale>

#include <algorithm>
#include <optional>
#include <vector>

#include "handoff.h"
#include "inflate_reader.h"
#include "libarchive_reader.h"
#include "reader_patterns.h"
#include "member_check.h"
#include "member_data.h"
#include "member_match.h"
#include "readers.h"
#include "zip_headers.h"

namespace extract {

namespace {

bool is_regular(struct archive_entry* e) {
  return archive_entry_filetype(e) == AE_IFREG && archive_entry_hardlink(e) == nullptr &&
         archive_entry_symlink(e) == nullptr;
}

std::string method_name(std::uint16_t method) {
  switch (method) {
    case 0: return "stored";
    case 1: return "shrink";
    case 2: case 3: case 4: case 5: return "reduce";
    case 6: return "implode";
    case 8: return "deflate";
    case 9: return "deflate64";
    case 12: return "bzip2";
    case 14: return "lzma";
    case 93: return "zstd";
    case 95: return "xz";
    case 98: return "ppmd";
    default: return std::to_string(method);
  }
}

// The methods libarchive decodes (99 is its encryption); the others go to
// the packaged readers, as our own header says, before libarchive is asked.
bool libarchive_decodes(std::uint16_t method) {
  switch (method) {
    case 0: case 8: case 12: case 14: case 93: case 95: case 98: case 99: return true;
    default: return false;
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
Outcome through_packaged(int fd, const ZipEntry& z) {
  if (z.method >= 2 && z.method <= 5) {
    return Outcome::failure("zip method " + std::to_string(z.method) + " (reduce), which no reader here decodes");
  }
  const std::string method = method_name(z.method);
  if (!z.known) return Outcome::failure("its " + method + " member gives its size and CRC only after its data");
  // "/dev/fd/4" is the archive we opened: the reader reads that very file,
  // and a name it would take for a pattern or an option cannot misfire.
  std::vector<std::string> seven{"e", "-so", "-tzip", "-bso0", "-bse0", "-bsp0", "-y"};
  for (auto& a : seven_zip_selection(z.name, (z.flags & 0x0800) != 0)) seven.push_back(std::move(a));
  seven.insert(seven.end(), {"--", "/dev/fd/4"});
  return read_in_order({handoff_reader("unzip", {"-p", "-qq", "/dev/fd/4", unzip_literal(z.name)}, fd, 1),
                        handoff_reader("7zz", std::move(seven), fd, 1)},
                       MemberCheck{z.size, z.crc, std::nullopt}, "zip method " + method);
}

// libarchive at the member it stands at; it checks the CRC32 of what it
// decodes itself, against the headers it read.
Reader libarchive_reader(struct archive* a) {
  Reader r;
  r.name = "libarchive";
  r.run = [a](MemberData& data) {
    ReaderRun out;
    char buf[65536];
    for (;;) {
      const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        out.error = libarchive_error(a, "damaged member");
        break;
      }
      if (!data.take(buf, static_cast<std::size_t>(n))) {
        out.error = too_big_to_check();
        break;
      }
    }
    return out;
  };
  return r;
}

// Our own walk of the headers, made once and only when a member is to be read.
class OwnHeaders {
 public:
  OwnHeaders(const ByteSource& src, std::uint64_t start) : src_(src), start_(start) {}
  const ZipArchive& get() {
    if (!read_) read_zip_headers(src_, start_, zip_);
    read_ = true;
    return zip_;
  }

 private:
  const ByteSource& src_;
  std::uint64_t start_;
  bool read_ = false;
  ZipArchive zip_;
};

Outcome read_member(struct archive* a, struct archive_entry* e, int fd, OwnHeaders& own,
                    const std::string& name, std::size_t occurrence) {
  if (archive_entry_is_data_encrypted(e)) return Outcome::failure("the member is encrypted");
  if (archive_entry_size_is_set(e) && static_cast<std::uint64_t>(archive_entry_size(e)) > kReadCap) {
    return Outcome::failure(too_big_to_check());
  }
  // libarchive first: it decodes the methods of nearly every upload, and our
  // own walk of the headers is read only when it gives nothing, to say
  // whether the method is one that a packaged reader decodes.
  MemberData data;
  const ReaderRun run = libarchive_reader(a).run(data);
  if (run.error.empty()) return Outcome::success(data.kept());
  if (data.total() == 0) {
    const ZipEntry* z = own_header(own.get(), name, occurrence);
    if (z != nullptr && !libarchive_decodes(z->method)) return through_packaged(fd, *z);
  }
  return Outcome::failure(run.error);
}

struct Scan {
  Outcome chosen;
  bool found = false;
  bool saw_other_kind = false;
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
  OwnHeaders own(src, start);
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
    s.chosen = read_member(a.get(), e, fd, own, name, occurrence);
    if (m == Match::kTopLevel) return s;
  }
  return s;
}

// Small archives are read whole, once, for the walk and the member alike.
constexpr std::uint64_t kWholeArchiveBytes = 64 * 1024;

// What kind of member libarchive will make of an entry of the central
// directory: a Unix mode when Unix made it (a regular file when the mode
// gives no type), the DOS folder bit when DOS did; a name ending in '/' is
// a folder. Any other maker is left to libarchive.
enum class Kind { kRegular, kOther, kUnsure };

Kind kind_of(const ZipEntry& z) {
  if (z.unix_extra) return Kind::kUnsure;
  if (!z.name.empty() && z.name.back() == '/') return Kind::kOther;
  constexpr std::uint8_t kDos = 0, kUnix = 3;
  if (z.made_by == kDos) return (z.external_attributes & 0x10) != 0 ? Kind::kOther : Kind::kRegular;
  if (z.made_by != kUnix) return Kind::kUnsure;
  const std::uint32_t type = (z.external_attributes >> 16) & 0170000;
  return type == 0 || type == 0100000 ? Kind::kRegular : Kind::kOther;
}

// A name that libarchive matches as we do: no byte that ends a C string,
// and no Unicode path field that could stand for it. A name flagged as
// UTF-8 is converted by libarchive to the locale's character set, which
// keeps every ASCII byte and turns no other run of bytes into nothing or
// into a separator: the last part and whether a folder precedes it stay.
bool plain_name(const ZipEntry& z) {
  if (z.name.find('\0') != std::string::npos) return false;
  return z.utf8_name.empty() || z.utf8_name == z.name;
}

// The member read here, with no libarchive at all, when our own walk of the
// central directory finds it and it is stored or deflated: the choice is
// libarchive's (its order is the members' order in the file), the data are
// read from where the local header says and checked against the directory.
// Only the answers that libarchive would give the same are given here: a
// member read and checked, or none of that name in an archive whose every
// local header stands where the directory says. Anything else, an
// archive that only libarchive reads as it does, or a member that does not
// pass, is left to the libarchive path (nullopt), whose reasons stay as
// they are.
std::optional<Outcome> read_directly(const ByteSource& src, std::uint64_t start, const std::string& wanted) {
  if (zip_end_record(src, start) != ZipEnd::kOwn) return std::nullopt;
  ZipArchive zip;
  if (!read_zip_headers(src, start, zip) || !zip.central) return std::nullopt;
  std::vector<const ZipEntry*> order;
  for (const ZipEntry& z : zip.entries) {
    if (!plain_name(z)) return std::nullopt;
    order.push_back(&z);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const ZipEntry* a, const ZipEntry* b) { return a->local_offset < b->local_offset; });
  MemberChoice choice;
  bool saw_other_kind = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ZipEntry& z = *order[i];
    const Match m = match_member(z.name, wanted);
    std::uint64_t data_at = 0;
    if (m == Match::kNone) {
      if (!zip_local_signature_at(src, z.local_offset)) return std::nullopt;
      continue;
    }
    if (!zip_local_data(src, z, data_at)) return std::nullopt;
    switch (kind_of(z)) {
      case Kind::kUnsure: return std::nullopt;
      case Kind::kOther: saw_other_kind = true; break;
      case Kind::kRegular: choice.offer(static_cast<long>(i), m); break;
    }
    if (choice.found() && choice.top_level()) break;  // libarchive stops here too
  }
  if (!choice.found()) return Outcome::failure(no_such_member(saw_other_kind));
  const ZipEntry& z = *order[static_cast<std::size_t>(choice.index())];
  std::uint64_t data_at = 0;
  if ((z.flags & 0x0001) != 0 || (z.method != 0 && z.method != 8) || !zip_local_data(src, z, data_at)) {
    return std::nullopt;
  }
  Outcome out = read_in_order(
      {inflate_reader(src, data_at, z.compressed_size, z.method == 0 ? ZipData::kStored : ZipData::kDeflated)},
      MemberCheck{z.size, z.crc, std::nullopt}, "zip method " + method_name(z.method));
  if (!out.ok) return std::nullopt;
  return out;
}

}  // namespace

ArchiveFormat probe_zip(const ByteSource& src, std::uint64_t offset) {
  return zip_signature_at(src, offset) ? ArchiveFormat::kZip : ArchiveFormat::kUnknown;
}

Outcome extract_zip(int fd, const ByteSource& src, std::uint64_t start, const std::string& wanted) {
  {
    std::optional<StringSource> whole;
    if (src.size() <= kWholeArchiveBytes) {
      std::string bytes(static_cast<std::size_t>(src.size()), '\0');
      if (src.read_at(0, bytes.data(), bytes.size())) whole.emplace(std::move(bytes));
    }
    if (std::optional<Outcome> direct = read_directly(whole ? *whole : src, start, wanted)) return std::move(*direct);
  }
  // libarchive turns UTF-8 names into the locale's character set, and with
  // no locale set (which costs every start time) it cannot: when our own
  // look at the headers sees such names, a UTF-8 locale is set once, before
  // libarchive reads.
  if (zip_has_utf8_names(src, start) && std::setlocale(LC_CTYPE, "C.utf8") == nullptr) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  Scan s = scan(fd, src, start, wanted);
  // Damage after a member in a folder: a top-level one may have been lost.
  if (!s.error.empty()) return Outcome::failure(s.error);
  if (!s.found) return Outcome::failure(no_such_member(s.saw_other_kind));
  return std::move(s.chosen);
}

}  // namespace extract
