/*
 * Turns the header blocks of a RAR archive into a list of `RarEntry` records, without
 * decompressing anything. `read_rar_headers` tells the two formats apart by signature and hands
 * over to `walk_rar4` or `walk_rar5`, which step from block to block: load a header, check its
 * lengths and then its CRC, parse it if it describes a member, and jump over the data behind it. A
 * walk stops at the first damaged or cut block with `error` set and keeps the entries read so far.
 * `rar_signature_at` uses the same block checks to decide whether an archive begins at an offset.
 */
#include "rar_headers.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "little_endian.h"
#include "rar_unicode_name.h"

namespace extract {

namespace {

// Both signatures contain a zero byte, so their lengths are given below and they are compared with
// memcmp. They differ in the seventh byte (0x00 against 0x01), so at most one of them can match.
constexpr char kRar4[] = "Rar!\x1a\x07\x00";
constexpr char kRar5[] = "Rar!\x1a\x07\x01\x00";
constexpr std::size_t kRar4SigSize = 7, kRar5SigSize = 8;

unsigned le16(const unsigned char* p) { return static_cast<unsigned>(load_le(p, 2)); }

std::uint32_t crc_of(const unsigned char* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32(0L, p, static_cast<uInt>(n)));
}

// Reads little-endian fields and RAR 5 variable-length integers from one
// header held in memory; any read past its end makes it fail.
class Fields {
 public:
  // Borrows the bytes, which must outlive the object. A copy keeps the position reached, which is
  // how a half-read header is passed on to another function.
  Fields(const unsigned char* p, std::size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
  const unsigned char* here() const { return p_; }
  std::uint64_t le(int bytes) {
    if (left() < static_cast<std::size_t>(bytes)) return fail();
    const std::uint64_t v = load_le(p_, bytes);
    p_ += bytes;
    return v;
  }
  // Seven bits per byte, lowest group first; a set high bit means another byte follows. 0x85 0x01
  // gives 5 | 1 << 7 = 133. It fails when the bytes run out, or when a tenth byte still asks for
  // more.
  std::uint64_t vint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64 && p_ < end_; shift += 7) {
      const unsigned char b = *p_++;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return fail();
  }
  std::string bytes(std::uint64_t n) {
    // `n` comes from the archive, so it is compared with what is left before it is narrowed to
    // size_t or used to size a string.
    if (n > left()) {
      fail();
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
  }
  void skip(std::uint64_t n) {
    if (n > left()) {
      fail();
      return;
    }
    p_ += n;
  }

 private:
  // Failure sticks: with the position moved to the end, later fixed-size and variable-length reads
  // fail too and give 0. Callers can therefore read a run of fields and test ok() once, before
  // using the values.
  std::uint64_t fail() {
    ok_ = false;
    p_ = end_;
    return 0;
  }
  const unsigned char* p_;
  const unsigned char* end_;
  bool ok_ = true;
};

// Unix file modes, as RAR stores them for members packed on Unix.
constexpr std::uint32_t kModeType = 0170000, kModeRegular = 0100000, kModeFolder = 0040000;
constexpr std::uint32_t kDosFolder = 0x10;

// Unix mode 0100644 masks to 0100000, a file; 0120777 masks to 0120000, which becomes kLink. A
// mode without type bits counts as a file. For other hosts only the folder bit is looked at.
RarEntry::Kind kind_from_attributes(bool unix_host, std::uint64_t attributes) {
  if (unix_host) {
    const auto type = static_cast<std::uint32_t>(attributes) & kModeType;
    if (type == kModeFolder) return RarEntry::Kind::kFolder;
    // Anything but a regular file (links, devices, FIFOs) is never made.
    if (type != 0 && type != kModeRegular) return RarEntry::Kind::kLink;
    return RarEntry::Kind::kFile;
  }
  return (attributes & kDosFolder) != 0 ? RarEntry::Kind::kFolder : RarEntry::Kind::kFile;
}

// ---- RAR 4.x (RAR 1.5 to 4) ----

constexpr unsigned kMain = 0x73, kFile = 0x74, kService = 0x7A, kEnd = 0x7B;
constexpr unsigned kLongBlock = 0x8000;
// Main header flags.
constexpr unsigned kMainVolume = 0x0001, kMainComment = 0x0002, kMainSolid = 0x0008,
                   kMainEncryptedHeaders = 0x0080;
// File header flags.
constexpr unsigned kFromPrevious = 0x0001, kInNext = 0x0002, kPassword = 0x0004, kFileComment = 0x0008,
                   kSolid = 0x0010, kFolderWindow = 0x00E0, kLarge = 0x0100, kUnicode = 0x0200;
constexpr unsigned kUnixHost = 3;
constexpr std::size_t kFileFixed = 32;

// The block starts with its own 2-byte CRC, so the sum begins after it and keeps the low 16 bits
// of a CRC32. `covered` counts from the start of the block; it must be at least 2, or the
// subtraction wraps, and at most the block's size.
bool rar4_crc_ok(const std::string& block, std::size_t covered) {
  const auto* b = reinterpret_cast<const unsigned char*>(block.data());
  const unsigned want = le16(b);
  return (crc_of(b + 2, covered - 2) & 0xFFFF) == want;
}

// The main header of RAR 1.5-2.x with a comment inside: its CRC covers its
// own 13 bytes only; the comment block carries its own.
bool rar4_main_crc_ok(const std::string& block, unsigned flags) {
  if (rar4_crc_ok(block, block.size())) return true;
  return (flags & kMainComment) != 0 && block.size() >= 13 && rar4_crc_ok(block, 13);
}

// Needs `e.index` set beforehand, because the solid rule below reads it; `data_offset` is left to
// the caller, who knows where the block stands. The fixed part is 7 common bytes plus 25 bytes of
// fields, which makes kFileFixed.
bool parse_rar4_file(const std::string& block, unsigned flags, const RarArchive& arc, RarEntry& e) {
  if (block.size() < kFileFixed) return false;
  Fields f(reinterpret_cast<const unsigned char*>(block.data()) + 7, block.size() - 7);
  std::uint64_t packed = f.le(4);
  std::uint64_t unpacked = f.le(4);
  const unsigned host = static_cast<unsigned>(f.le(1));
  e.crc = static_cast<std::uint32_t>(f.le(4));
  f.skip(4);  // time
  e.version = static_cast<unsigned>(f.le(1));
  e.stored = f.le(1) == 0x30;
  const std::uint64_t name_size = f.le(2);
  const std::uint64_t attributes = f.le(4);
  // The high halves of both sizes stand between the fixed fields and the name, so they must be
  // read here even if they are zero. A low half of 5 with a high half of 1 means 4 GiB + 5 bytes.
  if ((flags & kLarge) != 0) {
    packed |= f.le(4) << 32;
    unpacked |= f.le(4) << 32;
  }
  const std::string stored_name = f.bytes(name_size);
  // Must come before `name_end` is taken: after a failed read here() is the end of the block, not
  // the end of the name.
  if (!f.ok()) return false;
  // RAR 1.5-2.x: the CRC ends with the name when a comment block follows
  // it inside the header; otherwise it covers the whole header.
  const std::size_t name_end = static_cast<std::size_t>(f.here() - reinterpret_cast<const unsigned char*>(block.data()));
  if (!rar4_crc_ok(block, block.size()) && !((flags & kFileComment) != 0 && rar4_crc_ok(block, name_end))) {
    return false;
  }
  // The stored field is a plain name, a zero byte, then the encoded Unicode form. The decoder gets
  // the whole field, while `name` keeps what precedes the zero, or everything when there is none.
  if ((flags & kUnicode) != 0) {
    e.utf8_name = rar_unicode_name(stored_name);
    e.name = stored_name.substr(0, stored_name.find('\0'));
  } else {
    e.name = stored_name;
  }
  e.packed_size = packed;
  e.unpacked_size = unpacked;
  e.continued_from = (flags & kFromPrevious) != 0;
  e.continued_in = (flags & kInNext) != 0;
  e.encrypted = (flags & kPassword) != 0;
  e.comment_in_header = (flags & kFileComment) != 0;
  // RAR 2.0 and later flag each solid member; RAR 1.5 only the archive.
  e.solid = (flags & kSolid) != 0 || (arc.solid && e.version < 20 && e.index > 0);
  // A folder is marked by all three window bits together: 0xE0 is a folder, while 0xC0 leaves the
  // decision to the attributes.
  e.kind = (flags & kFolderWindow) == kFolderWindow ? RarEntry::Kind::kFolder
                                                     : kind_from_attributes(host == kUnixHost, attributes);
  return true;
}

// One RAR 4.x block: its type, flags, header bytes and the size of the
// data that follows the header.
struct Rar4Block {
  unsigned type = 0;
  unsigned flags = 0;
  std::string header;
  // Stays 0 for a block without data. At the end marker `header` is left empty too, as the reader
  // returns before loading it.
  std::uint64_t add = 0;
};

// The block at `offset`, its lengths checked against the file. False with
// `error` set when it cannot be read; `end` is set at the end marker.
bool read_rar4_block(const ByteSource& src, std::uint64_t offset, Rar4Block& out, bool& end, std::string& error) {
  end = false;
  unsigned char h[7];
  if (!src.read_at(offset, h, 7)) {
    error = "archive truncated";
    return false;
  }
  out.type = h[2];
  out.flags = le16(h + 3);
  const std::size_t head_size = le16(h + 5);
  // Even the smallest block has these 7 bytes, so a walk moves forward with each block and cannot
  // loop on a size of 0. Comparing with the space left, not adding to `offset`, avoids overflow.
  if (head_size < 7 || head_size > src.size() - offset) {
    error = head_size < 7 ? "damaged header" : "archive truncated";
    return false;
  }
  if (out.type == kEnd) {
    end = true;
    return true;
  }
  out.header.assign(head_size, '\0');
  if (!src.read_at(offset, out.header.data(), head_size)) {
    error = "archive truncated";
    return false;
  }
  out.add = 0;
  // File and service blocks carry a data size whether or not kLongBlock is set. It sits right
  // after the 7 common bytes, hence the minimum of 11.
  if (out.type == kFile || out.type == kService || (out.flags & kLongBlock) != 0) {
    if (head_size < 11) {
      error = "damaged header";
      return false;
    }
    Fields f(reinterpret_cast<const unsigned char*>(out.header.data()) + 7, 4);
    out.add = f.le(4);
    // The high half of the packed size is at byte 32, followed by that of the unpacked size, so 40
    // bytes are needed. A shorter file header with this flag is turned down later by
    // `parse_rar4_file`.
    if ((out.type == kFile || out.type == kService) && (out.flags & kLarge) != 0 && head_size >= kFileFixed + 8) {
      Fields high(reinterpret_cast<const unsigned char*>(out.header.data()) + kFileFixed, 4);
      out.add |= high.le(4) << 32;
    }
  }
  // A member whose data runs past the end is not kept: the archive was cut.
  if (out.add > src.size() - offset - head_size) {
    error = "archive truncated";
    return false;
  }
  return true;
}

// The archive's main header: what it says of every member.
bool read_rar4_main(const Rar4Block& b, RarArchive& arc) {
  if (!rar4_main_crc_ok(b.header, b.flags)) {
    arc.error = "damaged archive header";
    return false;
  }
  arc.volume = (b.flags & kMainVolume) != 0;
  arc.comment_in_header = (b.flags & kMainComment) != 0;
  // Has to be known before the file headers are parsed: members below version 20 take their solid
  // state from it.
  arc.solid = (b.flags & kMainSolid) != 0;
  // Blocks after this one cannot be read as plain headers, so the walk ends here with its own
  // reason instead of reporting damage.
  if ((b.flags & kMainEncryptedHeaders) != 0) {
    arc.headers_encrypted = true;
    arc.error = "its headers are encrypted";
    return false;
  }
  return true;
}

bool walk_rar4(const ByteSource& src, std::uint64_t offset, RarArchive& arc) {
  long index = 0;
  for (;;) {
    if (offset == src.size()) return true;  // no end marker, but nothing is missing
    Rar4Block b;
    bool end = false;
    if (!read_rar4_block(src, offset, b, end, arc.error)) return false;
    if (end) return true;
    if (b.type == kMain && !read_rar4_main(b, arc)) return false;
    if (b.type == kFile) {
      RarEntry e;
      // Counts file headers alone, folders included, so it equals the entry's position in
      // `entries`. The libarchive and unar readers find the member by this number.
      e.index = index++;
      if (!parse_rar4_file(b.header, b.flags, arc, e)) {
        arc.error = "damaged file header";
        return false;
      }
      e.data_offset = offset + b.header.size();
      arc.entries.push_back(std::move(e));
    }
    // Blocks of other types are passed over by size. A 50-byte header with 1000 bytes of data
    // moves the walk 1050 bytes on.
    offset += b.header.size() + b.add;
  }
}

// ---- RAR 5 ----

constexpr std::uint64_t kMaxHeader = 2 * 1024 * 1024;  // the format's own limit
constexpr std::uint64_t kMaxName = 2048;                // what RAR itself writes at most
enum : std::uint64_t { kHeadMain = 1, kHeadFile = 2, kHeadService = 3, kHeadCrypt = 4, kHeadEnd = 5 };
// Header flags.
constexpr std::uint64_t kHasExtra = 0x01, kHasData = 0x02, kDataFromPrevious = 0x08, kDataInNext = 0x10;
// Archive flags.
constexpr std::uint64_t kArcVolume = 0x01, kArcVolumeNumber = 0x02, kArcSolid = 0x04;
// File flags.
constexpr std::uint64_t kFileFolder = 0x01, kFileTime = 0x02, kFileCrc = 0x04, kFileSizeUnknown = 0x08;
// Extra records of a file header.
enum : std::uint64_t { kRecCrypt = 1, kRecHash = 2, kRecVersion = 4, kRecRedirect = 5 };
enum : std::uint64_t { kRedirUnixLink = 1, kRedirWinLink = 2, kRedirJunction = 3, kRedirHardLink = 4, kRedirCopy = 5 };

// One header: its CRC checked, its bytes and where its data area begins.
struct Rar5Block {
  // Begins at the header type; the CRC and the size field before it are cut off.
  std::string header;
  std::uint64_t data_offset = 0;
};

bool read_rar5_block(const ByteSource& src, std::uint64_t offset, Rar5Block& out, std::string& error) {
  // Four bytes of CRC and up to three of size. Three 7-bit groups reach 2097151, one below
  // kMaxHeader, so a size that needs a fourth byte is rejected as damaged.
  unsigned char start[7];
  const std::size_t peek = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof start, src.size() - offset));
  // Near the end of the file fewer than 7 bytes may be left; 5 is the least that holds the CRC and
  // one size byte.
  if (peek < 5 || !src.read_at(offset, start, peek)) {
    error = "archive truncated";
    return false;
  }
  Fields f(start + 4, peek - 4);
  const std::uint64_t size = f.vint();
  if (!f.ok() || size == 0 || size > kMaxHeader) {
    error = "damaged header";
    return false;
  }
  const std::size_t size_bytes = static_cast<std::size_t>(f.here() - (start + 4));
  const std::uint64_t header_at = offset + 4 + size_bytes;
  if (size > src.size() - header_at) {
    error = "archive truncated";
    return false;
  }
  // The CRC covers the size field as well as the header, so both are read in one piece and
  // separated after the check. With a 1-byte size field saying 20, 21 bytes are summed and the
  // data begins at offset + 25.
  std::string sized(size_bytes + static_cast<std::size_t>(size), '\0');
  if (!src.read_at(offset + 4, sized.data(), sized.size())) {
    error = "archive truncated";
    return false;
  }
  const std::uint32_t want = static_cast<std::uint32_t>(Fields(start, 4).le(4));
  if (crc_of(reinterpret_cast<const unsigned char*>(sized.data()), sized.size()) != want) {
    error = "damaged header";
    return false;
  }
  out.header = sized.substr(size_bytes);
  out.data_offset = header_at + size;
  return true;
}

// Each record is a size, a type and a body, the size counting from the type on. A size that is
// zero or too large ends the reading without failing the member; what earlier records set stays.
void read_file_records(Fields f, RarEntry& e) {
  while (f.ok() && f.left() > 0) {
    const std::uint64_t size = f.vint();
    if (!f.ok() || size == 0 || size > f.left()) return;
    // The record gets a reader of its own and `f` moves past it at once, so a short or unknown
    // record can neither run into the next one nor shift it.
    Fields rec(f.here(), static_cast<std::size_t>(size));
    f.skip(size);
    const std::uint64_t type = rec.vint();
    if (type == kRecCrypt) {
      e.encrypted = true;
    } else if (type == kRecHash) {
      // Other hash types, or one with too few bytes, leave `blake2sp` unset.
      if (rec.vint() == 0 && rec.left() >= 32) {  // BLAKE2sp
        std::array<std::uint8_t, 32> hash;
        std::memcpy(hash.data(), rec.here(), hash.size());
        e.blake2sp = hash;
      }
    } else if (type == kRecVersion) {
      e.old_version = true;
    } else if (type == kRecRedirect) {
      const std::uint64_t how = rec.vint();
      rec.vint();  // flags
      const std::string target = rec.bytes(rec.vint());
      // A copy whose target name does not fit in its record fails `rec` and becomes a kLink, not a
      // copy with a cut name.
      if (how == kRedirCopy && rec.ok()) {
        e.kind = RarEntry::Kind::kFileCopy;
        e.copy_of = target;
      } else {
        // Symlinks, junctions, hard links, and kinds not known yet: never
        // a regular file.
        e.kind = RarEntry::Kind::kLink;
      }
    }
  }
}

// `f` must point into `b.header` just after the block's type, flags and size fields, since the
// offset arithmetic below measures from the start of that buffer.
bool parse_rar5_file(const Rar5Block& b, std::uint64_t flags, std::uint64_t extra_size,
                     std::uint64_t data_size, Fields f, RarEntry& e) {
  const std::uint64_t file_flags = f.vint();
  const std::uint64_t unpacked = f.vint();
  const std::uint64_t attributes = f.vint();
  if ((file_flags & kFileTime) != 0) f.skip(4);
  if ((file_flags & kFileCrc) != 0) e.crc = static_cast<std::uint32_t>(f.le(4));
  const std::uint64_t compression = f.vint();
  const std::uint64_t host = f.vint();
  const std::uint64_t name_size = f.vint();
  if (!f.ok() || name_size > kMaxName) return false;
  e.name = f.bytes(name_size);
  const auto* h = reinterpret_cast<const unsigned char*>(b.header.data());
  // The extra area is counted back from the header's end and must not overlap the fields. In an
  // 80-byte header whose name ends at 50, an extra size of 20 starts at 60, while 40 is refused.
  if (!f.ok() || extra_size > b.header.size() - static_cast<std::size_t>(f.here() - h)) return false;
  e.utf8_name = e.name;
  // One number packs the version (bits 0-5), the solid flag (bit 6) and the method (bits 7-9).
  // 0x1C0 gives version 0, solid, method 3, so not stored.
  e.version = static_cast<unsigned>(compression & 0x3F);
  e.solid = (compression & 0x40) != 0;
  e.stored = ((compression >> 7) & 0x7) == 0;
  // The size field is present, and read above, even when flagged unknown; `unpacked_size` then
  // stays empty, so that no later check relies on it.
  if ((file_flags & kFileSizeUnknown) == 0) e.unpacked_size = unpacked;
  e.packed_size = data_size;
  e.data_offset = b.data_offset;
  e.continued_from = (flags & kDataFromPrevious) != 0;
  e.continued_in = (flags & kDataInNext) != 0;
  e.kind = (file_flags & kFileFolder) != 0 ? RarEntry::Kind::kFolder : kind_from_attributes(host == 1, attributes);
  const std::size_t extra_at = b.header.size() - static_cast<std::size_t>(extra_size);
  // Comes last because a redirect record must override the kind taken from the attributes.
  read_file_records(Fields(h + extra_at, static_cast<std::size_t>(extra_size)), e);
  return true;
}

bool walk_rar5(const ByteSource& src, std::uint64_t offset, RarArchive& arc) {
  long index = 0;
  for (;;) {
    if (offset == src.size()) return true;
    Rar5Block b;
    if (!read_rar5_block(src, offset, b, arc.error)) return false;
    Fields f(reinterpret_cast<const unsigned char*>(b.header.data()), b.header.size());
    const std::uint64_t type = f.vint();
    const std::uint64_t flags = f.vint();
    // The two size fields exist only when flagged; reading an absent one would shift all the
    // fields after it.
    const std::uint64_t extra_size = (flags & kHasExtra) != 0 ? f.vint() : 0;
    const std::uint64_t data_size = (flags & kHasData) != 0 ? f.vint() : 0;
    if (!f.ok()) {
      arc.error = "damaged header";
      return false;
    }
    if (type == kHeadEnd) return true;
    if (type == kHeadCrypt) {
      arc.headers_encrypted = true;
      arc.error = "its headers are encrypted";
      return false;
    }
    if (type == kHeadMain) {
      const std::uint64_t arc_flags = f.vint();
      arc.volume = (arc_flags & (kArcVolume | kArcVolumeNumber)) != 0;
      arc.solid = (arc_flags & kArcSolid) != 0;
    }
    // Checked before the entry is added, so a member whose data is cut off is not listed.
    // `read_rar5_block` made sure that `data_offset` lies within the file.
    if (data_size > src.size() - b.data_offset) {
      arc.error = "archive truncated";
      return false;
    }
    if (type == kHeadFile) {
      RarEntry e;
      e.index = index++;
      if (!parse_rar5_file(b, flags, extra_size, data_size, f, e)) {
        arc.error = "damaged file header";
        return false;
      }
      arc.entries.push_back(std::move(e));
    }
    offset = b.data_offset + data_size;
  }
}

// `n` may be at most 8, the size of `got`. A file that ends too early counts as no match.
bool has_signature(const ByteSource& src, std::uint64_t offset, const char* sig, std::size_t n) {
  char got[8];
  return src.read_at(offset, got, n) && std::memcmp(got, sig, n) == 0;
}

}  // namespace

// Gives 5, 4 or 0. The signature bytes alone are not enough, as they can occur inside other data:
// a main header with a matching CRC must follow directly.
int rar_signature_at(const ByteSource& src, std::uint64_t offset) {
  if (has_signature(src, offset, kRar5, kRar5SigSize)) {
    Rar5Block b;
    std::string error;
    if (!read_rar5_block(src, offset + kRar5SigSize, b, error)) return 0;
    Fields f(reinterpret_cast<const unsigned char*>(b.header.data()), b.header.size());
    return f.vint() == kHeadMain && f.ok() ? 5 : 0;
  }
  if (has_signature(src, offset, kRar4, kRar4SigSize)) {
    unsigned char h[7];
    const std::uint64_t at = offset + kRar4SigSize;
    if (!src.read_at(at, h, 7) || h[2] != kMain) return 0;
    const std::size_t head_size = le16(h + 5);
    // 13 bytes is a main header without extras, and also the length that `rar4_main_crc_ok` falls
    // back to when a comment is inside.
    if (head_size < 13 || head_size > src.size() - at) return 0;
    std::string block(head_size, '\0');
    if (!src.read_at(at, block.data(), head_size)) return 0;
    return rar4_main_crc_ok(block, le16(h + 3)) ? 4 : 0;
  }
  return 0;
}

// Clears `out` first, so nothing remains from an earlier call. On false, `entries` still holds the
// members read before the stop, and `pick_member` may accept a top-level one among them.
bool read_rar_headers(const ByteSource& src, std::uint64_t offset, RarArchive& out) {
  out = RarArchive{};
  if (has_signature(src, offset, kRar5, kRar5SigSize)) {
    out.rar5 = true;
    return walk_rar5(src, offset + kRar5SigSize, out);
  }
  if (has_signature(src, offset, kRar4, kRar4SigSize)) return walk_rar4(src, offset + kRar4SigSize, out);
  out.error = "not a RAR archive";
  return false;
}

}  // namespace extract
