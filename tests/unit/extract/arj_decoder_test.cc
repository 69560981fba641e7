// ARJ members made by the packaged arj with each method, decoded by our own
// decoder from the archive's bytes alone; damaged streams give an error and
// never a byte past the member's size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "arj_decoder.h"
#include "arj_headers.h"
#include "byte_source.h"
#include "member_check.h"
#include "readers.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"
#include "support/tool_run.h"

namespace extract {
namespace {

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// An archive of one member, `data` stored as "DATA", packed by arj -mN.
std::string arj_archive_of(const std::string& data, int method) {
  support::ScratchDir stage;
  support::write_file(stage / "DATA", data);
  support::RunOptions o;
  o.cwd = stage.path();
  o.env = support::env_with_path("/usr/bin:/bin");
  const support::RunResult r = support::run_program(
      {"/usr/bin/arj", "a", "-+", "-y", "-i", "-m" + std::to_string(method), stage / "T.ARJ", "DATA"}, o);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  return support::read_file(stage / "T.ARJ");
}

ArjEntry only_entry(const ByteSource& src) {
  std::vector<ArjEntry> entries;
  std::string error;
  EXPECT_TRUE(read_arj_headers(src, 0, entries, error)) << error;
  EXPECT_EQ(entries.size(), 1U);
  return entries.empty() ? ArjEntry{} : entries[0];
}

struct Decoded {
  std::string error;
  std::string bytes;
};

Decoded decode(const ByteSource& src, const ArjEntry& e, std::uint64_t packed, std::uint32_t original) {
  Decoded d;
  d.error = decode_arj_member(src, e.data_offset, packed, e.method, original, [&](const char* b, std::size_t n) {
    d.bytes.append(b, n);
    return true;
  });
  return d;
}

// The member through our reader alone, checked as every reader's output is.
Outcome read_checked(const ByteSource& src, const ArjEntry& e) {
  return read_in_order({arj_decoder_reader(src, e.data_offset, e.compressed_size, e.method, e.original_size)},
                       MemberCheck{std::uint64_t{e.original_size}, e.crc, std::nullopt}, "ARJ");
}

// 12,000 random bytes repeated, with fresh ones between: longer than the
// 26,624-byte window, its matches the longest there are, some of them
// reaching back across most of the window.
std::string long_matches() {
  const std::string block = random_bytes(12000, 1);
  return block + block + block + random_bytes(8000, 2) + block + block;
}

struct Content {
  const char* what;
  std::string data;
  bool compressible;  // arj keeps the method asked for, not stored
};

std::vector<Content> contents() {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of a text file, like the other lines\n";
  std::string repetitive;
  while (repetitive.size() < 65536) repetitive += "abcabcabd0123456789";
  repetitive.resize(65536);
  return {
      {"empty", "", false},
      {"one byte", "x", false},
      {"text", text, true},
      {"code page 437 with CR LF",
       "\xC9\xCD\xCD\xCD\xBB\r\n\xBA Juego de naves \x81\xA4 \xBA\r\n\xBA Juego de naves \x81\xA4 \xBA\r\n"
       "\xC8\xCD\xCD\xCD\xBC\r\n",
       false},
      {"64 KiB of repetitive data", repetitive, true},
      {"300 KiB of random bytes", random_bytes(300 * 1024, 3), false},
      {"longer than the window, long matches across it", long_matches(), true},
  };
}

TEST(ArjDecoder, MembersOfEveryMethodDecodeToTheirBytes) {
  for (const Content& c : contents()) {
    for (int method = 0; method <= 4; ++method) {
      SCOPED_TRACE(std::string(c.what) + ", -m" + std::to_string(method));
      const StringSource src(arj_archive_of(c.data, method));
      const ArjEntry e = only_entry(src);
      if (c.compressible) {
        EXPECT_EQ(e.method, method) << "arj stored it: the test decodes nothing";
      }
      const Decoded d = decode(src, e, e.compressed_size, e.original_size);
      EXPECT_EQ(d.error, "");
      EXPECT_TRUE(d.bytes == c.data) << "decoded " << d.bytes.size() << " bytes of " << c.data.size();
      EXPECT_TRUE(read_checked(src, e).ok);
    }
  }
}

TEST(ArjDecoder, StreamsCutShortAreErrors) {
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE("-m" + std::to_string(method));
    const std::string archive = arj_archive_of(long_matches(), method);
    const StringSource whole(archive);
    const ArjEntry e = only_entry(whole);
    ASSERT_EQ(e.method, method);
    for (const std::uint32_t keep : {0U, 1U, 2U, 5U, e.compressed_size / 2, e.compressed_size - 8}) {
      SCOPED_TRACE("packed bytes kept: " + std::to_string(keep));
      // The member's packed size says less than the stream needs...
      const Decoded short_member = decode(whole, e, keep, e.original_size);
      EXPECT_NE(short_member.error, "");
      EXPECT_EQ(short_member.bytes, "");
      // ...or the archive itself ends early.
      const StringSource cut(archive.substr(0, static_cast<std::size_t>(e.data_offset) + keep));
      const Decoded cut_archive = decode(cut, e, e.compressed_size, e.original_size);
      EXPECT_NE(cut_archive.error, "");
      EXPECT_EQ(cut_archive.bytes, "");
    }
  }
}

TEST(ArjDecoder, FlippedBitsGiveAnErrorOrTheTrueBytesNeverOthers) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "FILE_ID.DIZ line " + std::to_string(i % 7) + ": a game of ships\r\n";
  for (const std::string& data : {text, long_matches()}) {
    for (int method = 1; method <= 4; ++method) {
      SCOPED_TRACE("-m" + std::to_string(method) + ", " + std::to_string(data.size()) + " bytes");
      const std::string archive = arj_archive_of(data, method);
      const ArjEntry e = only_entry(StringSource(archive));
      ASSERT_EQ(e.method, method);
      int errors = 0;
      for (std::uint32_t at = 0; at < e.compressed_size; at += 1 + e.compressed_size / 61) {
        for (const int bit : {0, 3, 7}) {
          std::string damaged = archive;
          damaged[static_cast<std::size_t>(e.data_offset + at)] ^= static_cast<char>(1 << bit);
          const StringSource src(damaged);
          const Decoded d = decode(src, e, e.compressed_size, e.original_size);
          EXPECT_LE(d.bytes.size(), e.original_size);
          if (!d.error.empty()) {
            ++errors;
            EXPECT_EQ(d.bytes, "") << "bytes given despite: " << d.error;
          }
          // A flip in a bit the stream never needs (a block's count past
          // the member's end, the padding of the last byte) still gives the
          // member; any other passes no check.
          const Outcome o = read_checked(src, e);
          if (o.ok) {
            EXPECT_TRUE(o.bytes == data) << "flipped bit " << bit << " of packed byte " << at;
          }
        }
      }
      EXPECT_GT(errors, 0) << "no flip was ever caught by the decoder itself";
    }
  }
}

TEST(ArjDecoder, AMemberSaidSmallerThanItsStreamGetsNoMoreBytesThanItsSize) {
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE("-m" + std::to_string(method));
    const StringSource src(arj_archive_of(long_matches(), method));
    const ArjEntry e = only_entry(src);
    const Decoded d = decode(src, e, e.compressed_size, 1000);
    EXPECT_LE(d.bytes.size(), 1000U) << d.error;
  }
}

}  // namespace
}  // namespace extract
