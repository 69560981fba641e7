#include "archive_writers/rar_writer.h"

#include <cstdint>

#include "archive_writers/little_endian.h"
#include "extract/blake2sp.h"

namespace archive_writers {

namespace {

void vint(std::string& s, std::uint64_t v) { put_vint(s, v); }

constexpr std::uint32_t kDosTime = (40u << 25) | (1u << 21) | (1u << 16);  // 2020-01-01
constexpr std::uint32_t kUnixFile = 0100644, kUnixFolder = 040755, kUnixLink = 0120777;

std::uint32_t low16_crc(const std::string& s) { return crc_of(s) & 0xFFFF; }

// RAR 4 block: CRC16 (low half of the CRC32 of what follows), then the block.
std::string rar4_block(const std::string& body) {
  std::string out;
  put16(out, low16_crc(body));
  return out + body;
}

// An old-style comment block (type 0x75), its text stored: the form RAR
// 1.5-2.x put inside the main and file headers.
std::string rar4_comment_block(const std::string& text) {
  std::string b;
  b += '\x75';
  put16(b, 0);
  put16(b, static_cast<std::uint32_t>(13 + text.size()));
  put16(b, static_cast<std::uint32_t>(text.size()));
  b += '\x0F';  // version 1.5 to unpack
  b += '\x30';  // stored
  put16(b, low16_crc(text));
  return rar4_block(b) + text;
}

// RAR's Unicode name coding in its plainest form: the high byte 0, then
// every UTF-16 unit as two bytes (operation 2), four operations a flag byte.
std::string rar4_unicode(const std::string& utf8) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    std::uint32_t u = extra == 0 ? c : extra == 1 ? c & 0x1Fu : c & 0x0Fu;
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      u = (u << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    }
    units.push_back(u);
    i += static_cast<std::size_t>(extra) + 1;
  }
  std::string out(1, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i % 4 == 0) out += '\xAA';
    out += static_cast<char>(units[i] & 0xFF);
    out += static_cast<char>(units[i] >> 8);
  }
  return out;
}

// RAR 5 block: CRC32 of the size field and header, the header size, the header.
std::string rar5_block(const std::string& header) {
  std::string sized;
  vint(sized, header.size());
  sized += header;
  std::string out;
  put32(out, crc_of(sized));
  return out + sized;
}

std::string rar5_record(std::uint64_t type, const std::string& body) {
  std::string rec;
  vint(rec, type);
  rec += body;
  std::string out;
  vint(out, rec.size());
  return out + rec;
}

// Bits go out from the top bit of each byte, as RAR's decoders read them.
class MsbBits {
 public:
  void put(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      acc_ = static_cast<unsigned char>((static_cast<std::uint32_t>(acc_) << 1) | ((value >> i) & 1));
      if (++used_ == 8) {
        out_ += static_cast<char>(acc_);
        acc_ = 0;
        used_ = 0;
      }
    }
  }
  std::string finish() {
    if (used_ > 0) put(0, 8 - used_);
    return std::move(out_);
  }

 private:
  std::string out_;
  unsigned char acc_ = 0;
  int used_ = 0;
};

struct Code {
  std::uint32_t bits = 0;
  int length = 0;
};

// The canonical Huffman code of these lengths: shorter codes first, and in
// symbol order within one length.
std::vector<Code> canonical(const std::vector<int>& lengths) {
  std::vector<Code> codes(lengths.size());
  std::uint32_t next = 0;
  for (int len = 1; len < 16; ++len) {
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == len) codes[s] = {next++, len};
    }
    next <<= 1;
  }
  return codes;
}

// The bit-length code (every symbol 4 or 5 bits, a complete code), then the
// table's lengths in it; runs of zeros as `zeros_short` (3 to 10, 3 bits)
// and `zeros_long` (11 to 138, 7 bits).
void put_table(MsbBits& w, const std::vector<int>& lengths, int bl_symbols, int zeros_short,
               int zeros_long) {
  const int four = bl_symbols == 20 ? 12 : 13;
  std::vector<int> bl(static_cast<std::size_t>(bl_symbols), 5);
  for (int i = 0; i < four; ++i) bl[static_cast<std::size_t>(i)] = 4;
  for (const int len : bl) w.put(static_cast<std::uint32_t>(len), 4);
  const std::vector<Code> bl_codes = canonical(bl);
  const auto put_symbol = [&](int s) {
    w.put(bl_codes[static_cast<std::size_t>(s)].bits, bl_codes[static_cast<std::size_t>(s)].length);
  };
  for (std::size_t i = 0; i < lengths.size();) {
    std::size_t run = 0;
    while (i + run < lengths.size() && lengths[i + run] == 0 && run < 138) ++run;
    if (run >= 11) {
      put_symbol(zeros_long);
      w.put(static_cast<std::uint32_t>(run - 11), 7);
    } else if (run >= 3) {
      put_symbol(zeros_short);
      w.put(static_cast<std::uint32_t>(run - 3), 3);
    } else {
      put_symbol(lengths[i]);
      run = 1;
    }
    i += run;
  }
}

// Literals as 9-bit codes beside one 1-bit code, and two 1-bit codes in
// each other table: every table is a complete code, as strict decoders want.
std::vector<int> literal_table(const std::vector<std::size_t>& sizes) {
  std::vector<int> lengths;
  for (std::size_t t = 0; t < sizes.size(); ++t) {
    std::vector<int> part(sizes[t], 0);
    if (t == 0) {
      for (int i = 0; i < 256; ++i) part[static_cast<std::size_t>(i)] = 9;
      part[256] = 1;
    } else {
      part[0] = part[1] = 1;
    }
    lengths.insert(lengths.end(), part.begin(), part.end());
  }
  return lengths;
}

std::string literals(std::string_view data, bool tables, bool rar29) {
  MsbBits w;
  if (tables) {
    w.put(0, 1);  // RAR 2.9: an LZ block, not PPM; RAR 2.0: not audio
    w.put(0, 1);  // the old table is not kept
    if (rar29) {
      put_table(w, literal_table({299, 60, 17, 28}), 20, 18, 19);
    } else {
      put_table(w, literal_table({298, 48, 28}), 19, 17, 18);
    }
  }
  for (const char c : data) {
    w.put(1, 1);
    w.put(static_cast<unsigned char>(c), 8);
  }
  // Decoders may read a little past the last code; the size stops them.
  return w.finish() + std::string(2, '\0');
}

}  // namespace

std::string rar20_literals(std::string_view data, bool tables) { return literals(data, tables, false); }
std::string rar29_literals(std::string_view data, bool tables) { return literals(data, tables, true); }

std::string blake2sp_of(std::string_view data) {
  extract::Blake2sp hash;
  hash.update(data.data(), data.size());
  const auto digest = hash.digest();
  return std::string(digest.begin(), digest.end());
}

std::string rar4_archive(const std::vector<RarMember>& members, const RarOptions& options) {
  std::string out("Rar!\x1a\x07\x00", 7);
  // The main header's CRC covers its own 13 bytes only: an old comment
  // block inside it carries a CRC of its own.
  std::string main;
  main += '\x73';
  const std::string comment = options.comment ? rar4_comment_block(*options.comment) : std::string();
  put16(main, (options.volume ? 0x0001 : 0) | (options.comment ? 0x0002 : 0) | (options.solid ? 0x0008 : 0) |
                  (options.encrypted_headers ? 0x0080 : 0));
  put16(main, static_cast<std::uint32_t>(13 + comment.size()));
  put16(main, 0);
  put32(main, 0);
  out += rar4_block(main) + comment;
  for (const auto& m : members) {
    const bool folder = m.kind == RarMember::Kind::kFolder;
    const std::string data = folder ? std::string() : m.data;
    const std::string& packed = m.packed ? *m.packed : data;
    std::string name = m.name;
    if (m.unicode_name) name += std::string(1, '\0') + rar4_unicode(*m.unicode_name);
    const std::string in_header = m.comment ? rar4_comment_block(*m.comment) : std::string();
    std::string h;
    h += '\x74';
    put16(h, 0x8000 | (m.continued_from ? 0x0001 : 0) | (m.continued_in ? 0x0002 : 0) |
                 (m.encrypted ? 0x0004 : 0) | (m.comment ? 0x0008 : 0) | (m.solid ? 0x0010 : 0) |
                 (folder ? 0x00E0 : 0) | (m.unicode_name ? 0x0200 : 0));
    put16(h, static_cast<std::uint32_t>(32 + name.size() + in_header.size()));
    put32(h, static_cast<std::uint32_t>(packed.size()));
    put32(h, static_cast<std::uint32_t>(data.size()));
    h += '\x03';  // host: Unix
    put32(h, crc_of(data) ^ (m.bad_crc ? 0x5A5A5A5Au : 0u));
    put32(h, kDosTime);
    h += static_cast<char>(m.unpack_version);
    h += m.packed ? '\x33' : '\x30';  // method: normal, or store
    put16(h, static_cast<std::uint32_t>(name.size()));
    put32(h, folder ? kUnixFolder : m.kind == RarMember::Kind::kSymlink ? kUnixLink : kUnixFile);
    h += name;
    // As RAR 1.5-2.x wrote it: the header CRC ends with the name, before
    // the comment block.
    out += rar4_block(h) + in_header + packed;
  }
  std::string end;
  end += '\x7B';
  put16(end, 0x4000);
  put16(end, 7);
  return out + rar4_block(end);
}

std::string rar5_archive(const std::vector<RarMember>& members, const RarOptions& options) {
  std::string out("Rar!\x1a\x07\x01\x00", 8);
  std::string main;
  vint(main, 1);  // main archive header
  vint(main, 0);  // header flags
  vint(main, (options.volume ? 0x0001 : 0) | (options.solid ? 0x0004 : 0));
  out += rar5_block(main);
  if (options.encrypted_headers) {  // the archive encryption header: AES-256, 2^15 rounds, a salt
    std::string crypt;
    vint(crypt, 4);
    vint(crypt, 0);
    vint(crypt, 0);
    vint(crypt, 0);
    crypt += '\x0F';
    crypt += std::string(16, 'S');
    out += rar5_block(crypt);
  }
  for (const auto& m : members) {
    using Kind = RarMember::Kind;
    const bool folder = m.kind == Kind::kFolder;
    const bool redirect = m.kind == Kind::kSymlink || m.kind == Kind::kHardLink || m.kind == Kind::kFileCopy;
    const std::string data = (folder || redirect) ? std::string() : m.data;
    std::string extra;
    if (m.encrypted) {  // AES-256, a password check, 2^15 rounds
      std::string rec;
      vint(rec, 0);
      vint(rec, 0x0001);
      rec += '\x0F';
      rec += std::string(16, 'S') + std::string(16, 'I') + std::string(12, 'C');
      extra += rar5_record(1, rec);
    }
    const bool blake2 = m.check == RarMember::Check::kBlake2sp;
    const bool crc = m.check == RarMember::Check::kCrc32;
    if (blake2) {
      std::string rec;
      vint(rec, 0);
      std::string hash = blake2sp_of(data);
      if (m.bad_crc) hash[0] = static_cast<char>(hash[0] ^ 0x5A);
      extra += rar5_record(2, rec + hash);
    }
    if (m.file_version) {
      std::string rec;
      vint(rec, 0);  // flags
      vint(rec, *m.file_version);
      extra += rar5_record(4, rec);
    }
    if (redirect) {  // file system redirection: Unix symlink, hard link, file copy
      std::string rec;
      vint(rec, m.kind == Kind::kSymlink ? 1 : m.kind == Kind::kHardLink ? 4 : 5);
      vint(rec, 0);
      vint(rec, m.data.size());
      rec += m.data;
      extra += rar5_record(5, rec);
    }
    std::string h;
    vint(h, 2);  // file header
    vint(h, 0x0002 | (extra.empty() ? 0 : 0x0001) | (m.continued_from ? 0x0008 : 0) |
                (m.continued_in ? 0x0010 : 0));
    if (!extra.empty()) vint(h, extra.size());
    vint(h, data.size());
    vint(h, (folder ? 0x0001 : 0) | (crc ? 0x0004 : 0));  // folder; CRC32 present
    vint(h, data.size());
    vint(h, folder ? kUnixFolder : m.kind == Kind::kSymlink ? kUnixLink : kUnixFile);
    if (crc) put32(h, crc_of(data) ^ (m.bad_crc ? 0x5A5A5A5Au : 0u));
    vint(h, m.solid ? 0x0040 : 0);  // compression: version 0, stored, solid flag
    vint(h, 1);  // host: Unix
    vint(h, m.name.size());
    h += m.name;
    h += extra;
    out += rar5_block(h) + data;
  }
  std::string end;
  vint(end, 5);
  vint(end, 0);
  vint(end, 0);
  return out + rar5_block(end);
}

}  // namespace archive_writers
