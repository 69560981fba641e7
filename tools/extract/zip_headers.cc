/*
 * Turns a zip's headers into ZipEntry records, preferring the central directory and falling back
 * to the local headers. find_end finds the end record, parse_end resolves its zip64 form and
 * own_shift tells whether it belongs to the archive at `start`; read_central then lists the
 * members, and if a step fails, read_local walks from `start` instead. zip_has_utf8_names and
 * zip_end_record begin with the same steps, and zip_local_data holds a listed entry against its
 * local header. Nothing is kept between calls, so each one reads the source again.
 */
#include "zip_headers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "little_endian.h"

namespace extract {

namespace {

// Signatures as load_le gives them: the bytes 'P' 'K' 3 4 read as 0x04034b50. kSplit has two uses
// in read_local: a marker before the first header, and the optional signature of a data
// descriptor.
constexpr std::uint32_t kLocal = 0x04034b50, kCentral = 0x02014b50, kEnd = 0x06054b50,
                        kEnd64 = 0x06064b50, kEnd64Locator = 0x07064b50, kSplit = 0x08074b50,
                        kSplitOnce = 0x30304b50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;
constexpr std::uint16_t kDataDescriptor = 0x0008, kUtf8Name = 0x0800;
constexpr std::uint16_t kZip64Extra = 0x0001, kUnicodePathExtra = 0x7075, kAsiUnixExtra = 0x756e,
                        kPkwareUnixExtra = 0x000d;

std::uint64_t le(const unsigned char* p, int bytes) { return load_le(p, bytes); }

// The extra fields: zip64 sizes and offset (present for the fields that
// read all ones, in this order), and the Unicode path.
void read_extra(std::string_view extra, ZipEntry& e, bool size_full, bool compressed_full, bool offset_full) {
  const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
  std::size_t i = 0;
  while (i + 4 <= extra.size()) {
    const auto id = static_cast<std::uint16_t>(le(p + i, 2));
    const auto len = static_cast<std::size_t>(le(p + i + 2, 2));
    // The loop condition keeps i + 4 within the size, so this subtraction cannot wrap. A field
    // that overruns ends the parse; what earlier fields gave stays.
    if (len > extra.size() - i - 4) return;
    const unsigned char* d = p + i + 4;
    if (id == kZip64Extra) {
      // `at` moves only for fields that were all ones: with the size and the offset full but not
      // the compressed size, the size is read at 0 and the offset at 8. A value the field is too
      // short for leaves the all ones in place.
      std::size_t at = 0;
      const auto take = [&](std::uint64_t& field) {
        if (at + 8 <= len) field = le(d + at, 8);
        at += 8;
      };
      if (size_full) take(e.size);
      if (compressed_full) take(e.compressed_size);
      if (offset_full) take(e.local_offset);
    } else if (id == kUnicodePathExtra && len > 5 && d[0] == 1) {
      // A version byte and a four-byte CRC precede the name, hence the 5. This replaces a
      // utf8_name already set from the UTF-8 flag.
      e.utf8_name.assign(reinterpret_cast<const char*>(d + 5), len - 5);
    } else if (id == kAsiUnixExtra || id == kPkwareUnixExtra) {
      e.unix_extra = true;
    }
    i += 4 + len;
  }
}

// The fields that local and central headers share, from the flags on.
void read_common(const unsigned char* f, ZipEntry& e, std::size_t& name_len, std::size_t& extra_len) {
  // `f` is the header plus 6 in a local header and plus 8 in a central one; from there the layouts
  // agree. The four bytes skipped at f + 4 are the time and date.
  e.flags = static_cast<std::uint16_t>(le(f, 2));
  e.method = static_cast<std::uint16_t>(le(f + 2, 2));
  e.crc = static_cast<std::uint32_t>(le(f + 8, 4));
  e.compressed_size = le(f + 12, 4);
  e.size = le(f + 16, 4);
  name_len = static_cast<std::size_t>(le(f + 20, 2));
  extra_len = static_cast<std::size_t>(le(f + 22, 2));
}

// The directory is located by its end, as end_at - cd_size; cd_offset serves only to work out the
// shift.
struct EndRecord {
  std::uint64_t cd_offset = 0;  // as the record gives it
  std::uint64_t cd_size = 0;
  std::uint64_t count = 0;
  std::uint64_t end_at = 0;  // where the (zip64) end record stands
};

bool parse_end(const ByteSource& src, const unsigned char* t, std::uint64_t at, EndRecord& r) {
  r.end_at = at;
  r.count = le(t + 10, 2);
  r.cd_size = le(t + 12, 4);
  r.cd_offset = le(t + 16, 4);
  if (r.cd_offset == 0xFFFFFFFF || r.cd_size == 0xFFFFFFFF || r.count == 0xFFFF) {
    // Zip64: the locator just before the record names the zip64 end record.
    unsigned char loc[20], rec[56];
    // The `at < 20` test comes first because at - 20 would wrap.
    if (at < 20 || !src.read_at(at - 20, loc, sizeof loc) || le(loc, 4) != kEnd64Locator) return false;
    const std::uint64_t rec_at = le(loc + 8, 8);
    if (!src.read_at(rec_at, rec, sizeof rec) || le(rec, 4) != kEnd64) return false;
    r.count = le(rec + 32, 8);
    r.cd_size = le(rec + 40, 8);
    r.cd_offset = le(rec + 48, 8);
    r.end_at = rec_at;
  }
  // Callers compute end_at - cd_size unchecked and allocate cd_size bytes, so both rely on this
  // test.
  return r.cd_size <= r.end_at;
}

// The last end record in the file's last 64 KiB (its comment may follow
// it); most archives have none, so the last 22 bytes are tried first.
bool find_end(const ByteSource& src, EndRecord& r) {
  if (src.size() < kEndSize) return false;
  unsigned char last[kEndSize];
  // An end record with an empty comment must fill exactly the last 22 bytes; with any other
  // comment length the search below decides.
  if (src.read_at(src.size() - kEndSize, last, kEndSize) && le(last, 4) == kEnd && le(last + 20, 2) == 0) {
    return parse_end(src, last, src.size() - kEndSize, r);
  }
  const std::uint64_t tail_size = std::min<std::uint64_t>(src.size(), 65535 + kEndSize);
  std::string tail(static_cast<std::size_t>(tail_size), '\0');
  const std::uint64_t tail_at = src.size() - tail_size;
  if (!src.read_at(tail_at, tail.data(), tail.size())) return false;
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  // Goes backwards so that the last record wins, starting where a whole record still fits: a tail
  // of 100 bytes is tried from 78 down to 0.
  for (std::size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
    if (le(t + i, 4) == kEnd) return parse_end(src, t + i, tail_at + i, r);
  }
  return false;
}

// How far the central directory stands from where the record says: none
// for a plain archive, the program's size for a self-extractor whose
// offsets were not adjusted. Anything else: the record is not this archive's.
bool own_shift(std::uint64_t start, const EndRecord& r, std::uint64_t& shift) {
  // With the end record at 1100 and a directory of 100 bytes, the directory stands at 1000. A
  // recorded offset of 1000 gives shift 0; a recorded 600 gives 400, accepted only if `start` is
  // 400.
  const std::uint64_t cd_at = r.end_at - r.cd_size;
  if (cd_at < r.cd_offset) return false;
  shift = cd_at - r.cd_offset;
  return shift == 0 || shift == start;
}

bool read_central(const ByteSource& src, std::uint64_t start, ZipArchive& out) {
  EndRecord r;
  std::uint64_t shift = 0;
  if (!find_end(src, r) || !own_shift(start, r, shift)) return false;
  std::string cd(static_cast<std::size_t>(r.cd_size), '\0');
  if (!src.read_at(r.end_at - r.cd_size, cd.data(), cd.size())) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(cd.data());
  std::size_t i = 0;
  std::vector<ZipEntry> entries;
  while (i + kCentralSize <= cd.size() && le(p + i, 4) == kCentral) {
    const unsigned char* h = p + i;
    ZipEntry e;
    std::size_t name_len = 0, extra_len = 0;
    read_common(h + 8, e, name_len, extra_len);
    const auto comment_len = static_cast<std::size_t>(le(h + 32, 2));
    // The high byte of the "version made by" field names the system that made the entry; kind_of
    // reads the attributes according to it.
    e.made_by = h[5];
    e.external_attributes = static_cast<std::uint32_t>(le(h + 38, 4));
    e.local_offset = le(h + 42, 4);
    const std::size_t total = kCentralSize + name_len + extra_len + comment_len;
    // One entry that overruns the directory rejects it all, and read_zip_headers turns to the
    // local headers.
    if (total > cd.size() - i) return false;
    e.name.assign(reinterpret_cast<const char*>(h + kCentralSize), name_len);
    if ((e.flags & kUtf8Name) != 0) e.utf8_name = e.name;
    read_extra(std::string_view(reinterpret_cast<const char*>(h + kCentralSize + name_len), extra_len), e,
               e.size == 0xFFFFFFFF, e.compressed_size == 0xFFFFFFFF, e.local_offset == 0xFFFFFFFF);
    // Added after read_extra, since a zip64 offset replaces the field and needs the shift as well.
    e.local_offset += shift;
    entries.push_back(std::move(e));
    i += total;
  }
  // The loop also stops at a bad signature, so a short list shows up here. `out` is untouched
  // until this passes, which lets read_local start from an empty list.
  if (entries.size() != r.count) return false;
  out.entries = std::move(entries);
  out.central = true;
  return true;
}

// Steps from header to header by the sizes they give. Damage after at least one member still
// returns true: the members found so far are kept and out.error says why the walk stopped.
bool read_local(const ByteSource& src, std::uint64_t offset, ZipArchive& out) {
  unsigned char marker[4];
  if (src.read_at(offset, marker, 4) && (le(marker, 4) == kSplit || le(marker, 4) == kSplitOnce)) offset += 4;
  for (;;) {
    unsigned char h[kLocalSize];
    // Only the signature is read first, so that a short record after the last member is not
    // mistaken for a truncated header.
    if (offset == src.size() || !src.read_at(offset, h, 4) || le(h, 4) != kLocal) {
      // The central directory, or anything else, ends the members.
      return !out.entries.empty() || (src.read_at(offset, h, 4) && le(h, 4) == kEnd);
    }
    if (!src.read_at(offset, h, kLocalSize)) {
      out.error = "archive truncated";
      return !out.entries.empty();
    }
    ZipEntry e;
    std::size_t name_len = 0, extra_len = 0;
    read_common(h + 6, e, name_len, extra_len);
    e.local_offset = offset;
    std::string rest(name_len + extra_len, '\0');
    if (!src.read_at(offset + kLocalSize, rest.data(), rest.size())) {
      out.error = "archive truncated";
      return !out.entries.empty();
    }
    e.name = rest.substr(0, name_len);
    if ((e.flags & kUtf8Name) != 0) e.utf8_name = e.name;
    // A local header has no offset field, hence the last false.
    read_extra(std::string_view(rest).substr(name_len), e, e.size == 0xFFFFFFFF,
               e.compressed_size == 0xFFFFFFFF, false);
    const std::uint64_t data_at = offset + kLocalSize + rest.size();
    if ((e.flags & kDataDescriptor) != 0 && e.compressed_size == 0) {
      // Where the data ends is not said: this member cannot be checked and
      // the next header cannot be found.
      e.known = false;
      out.entries.push_back(std::move(e));
      out.error = "a member's size is given only after its data";
      return true;
    }
    // Compared by subtraction because a zip64 size could overflow data_at + compressed_size;
    // data_at is within the file, as the name and extra fields were just read. A member cut short
    // is not listed.
    if (e.compressed_size > src.size() - data_at) {
      out.error = "archive truncated";
      return !out.entries.empty();
    }
    offset = data_at + e.compressed_size;
    // The size is known here, so the descriptor can be stepped over: data ending at 500 puts the
    // next header at 516 with the signature, or 512 without it.
    if ((e.flags & kDataDescriptor) != 0) {
      unsigned char d[4];
      if (src.read_at(offset, d, 4) && le(d, 4) == kSplit) offset += 4;
      offset += 12;  // CRC and two sizes
      if (offset > src.size()) offset = src.size();
    }
    out.entries.push_back(std::move(e));
  }
}

bool has_unicode_path(std::string_view extra) {
  const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
  for (std::size_t i = 0; i + 4 <= extra.size();) {
    const auto len = static_cast<std::size_t>(le(p + i + 2, 2));
    if (le(p + i, 2) == kUnicodePathExtra) return true;
    // A length that overruns needs no check of its own: it carries i past the end and the loop
    // stops.
    i += 4 + len;
  }
  return false;
}

}  // namespace

bool zip_has_utf8_names(const ByteSource& src, std::uint64_t start) {
  EndRecord r;
  std::uint64_t shift = 0;
  // Looks at flags and extra fields in place, without building entries; a directory that overruns
  // answers false.
  if (find_end(src, r) && own_shift(start, r, shift)) {
    std::string cd(static_cast<std::size_t>(r.cd_size), '\0');
    if (!src.read_at(r.end_at - r.cd_size, cd.data(), cd.size())) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(cd.data());
    for (std::size_t i = 0; i + kCentralSize <= cd.size() && le(p + i, 4) == kCentral;) {
      const unsigned char* h = p + i;
      const auto name_len = static_cast<std::size_t>(le(h + 28, 2));
      const auto extra_len = static_cast<std::size_t>(le(h + 30, 2));
      const auto comment_len = static_cast<std::size_t>(le(h + 32, 2));
      const std::size_t total = kCentralSize + name_len + extra_len + comment_len;
      if (total > cd.size() - i) return false;
      if ((le(h + 8, 2) & kUtf8Name) != 0) return true;
      if (has_unicode_path(std::string_view(reinterpret_cast<const char*>(h + kCentralSize + name_len), extra_len))) {
        return true;
      }
      i += total;
    }
    return false;
  }
  ZipArchive zip;
  // The result is ignored on purpose: a UTF-8 name found before any damage still counts.
  read_zip_headers(src, start, zip);
  for (const ZipEntry& z : zip.entries) {
    if (!z.utf8_name.empty()) return true;
  }
  return false;
}

bool zip_local_signature_at(const ByteSource& src, std::uint64_t offset) {
  unsigned char h[4];
  return src.read_at(offset, h, 4) && le(h, 4) == kLocal;
}

// Finds where the data begin, and succeeds only if the local header tells the same as the
// directory's entry; read_directly gives up on a mismatch and leaves the member to libarchive.
bool zip_local_data(const ByteSource& src, const ZipEntry& e, std::uint64_t& data_offset) {
  unsigned char h[kLocalSize];
  if (!src.read_at(e.local_offset, h, kLocalSize) || le(h, 4) != kLocal) return false;
  ZipEntry local;
  std::size_t name_len = 0, extra_len = 0;
  read_common(h + 6, local, name_len, extra_len);
  if (local.flags != e.flags || local.method != e.method || name_len != e.name.size()) return false;
  // With a data descriptor the local CRC and sizes may be zero, so they are compared only without
  // one. Local sizes of all ones do not match directory sizes resolved from zip64, so such a
  // member is refused too.
  if ((e.flags & kDataDescriptor) == 0 &&
      (local.crc != e.crc || local.compressed_size != e.compressed_size || local.size != e.size)) {
    return false;
  }
  std::string rest(name_len + extra_len, '\0');
  if (!src.read_at(e.local_offset + kLocalSize, rest.data(), rest.size())) return false;
  if (std::string_view(rest).substr(0, name_len) != e.name) return false;
  // No zip64 values are wanted here; the call is made for unix_extra, which makes the kind of
  // member unsure, as in kind_of.
  read_extra(std::string_view(rest).substr(name_len), local, false, false, false);
  if (local.unix_extra) return false;
  data_offset = e.local_offset + kLocalSize + name_len + extra_len;
  // The first test keeps the subtraction in the second from wrapping.
  return data_offset <= src.size() && e.compressed_size <= src.size() - data_offset;
}

bool zip_signature_at(const ByteSource& src, std::uint64_t offset) {
  unsigned char h[4];
  if (!src.read_at(offset, h, 4)) return false;
  const auto sig = static_cast<std::uint32_t>(le(h, 4));
  // An end record counts only if all its 22 bytes fit in the file.
  return sig == kLocal || sig == kSplit || sig == kSplitOnce || (sig == kEnd && offset + kEndSize <= src.size());
}

ZipEnd zip_end_record(const ByteSource& src, std::uint64_t start) {
  EndRecord r;
  // kNone also covers a record whose zip64 part cannot be read, since find_end fails then too.
  if (!find_end(src, r)) return ZipEnd::kNone;
  std::uint64_t shift = 0;
  return own_shift(start, r, shift) ? ZipEnd::kOwn : ZipEnd::kForeign;
}

bool read_zip_headers(const ByteSource& src, std::uint64_t start, ZipArchive& out) {
  // Clears what an earlier call left; out.central then tells which of the two walks filled the
  // list.
  out = ZipArchive{};
  if (read_central(src, start, out)) return true;
  return read_local(src, start, out);
}

}  // namespace extract
