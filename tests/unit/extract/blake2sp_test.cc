#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "blake2s.h"
#include "blake2sp.h"
#include "support/tool_run.h"

namespace extract {
namespace {

std::string hex(const std::uint8_t* p, std::size_t n) {
  std::string s;
  char two[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    s += two;
  }
  return s;
}

std::string blake2s(std::string_view data, std::uint8_t length = 32, std::string_view key = {}) {
  Blake2sParams p;
  p.digest_length = length;
  Blake2s h(p, key);
  h.update(data.data(), data.size());
  const auto d = h.digest();
  return std::string(reinterpret_cast<const char*>(d.data()), length);
}

// RFC 7693, appendix E: the bytes its self-test hashes.
std::string rfc_sequence(std::size_t n, std::uint32_t seed) {
  std::uint32_t a = 0xDEAD4BADu * seed, b = 1;
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t t = a + b;
    a = b;
    b = t;
    out += static_cast<char>(t >> 24);
  }
  return out;
}

TEST(Blake2s, GivesRfc7693sVectors) {
  const std::string abc = blake2s("abc");
  EXPECT_EQ(hex(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()),
            "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
  // The self-test: every digest length and input length it names, keyed
  // and not, hashed into one.
  Blake2s all;
  for (const std::uint8_t length : {16, 20, 28, 32}) {
    for (const std::size_t size : {0, 3, 64, 65, 255, 1024}) {
      const std::string in = rfc_sequence(size, static_cast<std::uint32_t>(size));
      const std::string plain = blake2s(in, length);
      const std::string keyed = blake2s(in, length, rfc_sequence(length, length));
      all.update(plain.data(), plain.size());
      all.update(keyed.data(), keyed.size());
    }
  }
  const auto grand = all.digest();
  EXPECT_EQ(hex(grand.data(), grand.size()), "6a411f08ce25adcdfb02aba641451cec53c598b24f4fc787fbdc88797f4c1dfe");
}

std::string libb2_blake2sp(const std::string& data) {
  support::RunOptions options;
  options.input = data;
  const support::RunResult r = support::run_program({LIBB2_BLAKE2SP}, options);
  EXPECT_TRUE(r.exited && r.exit_status == 0) << r.err;
  return r.out.substr(0, 64);
}

// Every length about the block (64 bytes) and the round of eight blocks
// (512 bytes) that the leaves share, and megabytes, each fed whole, byte by
// byte and in pieces of sizes that cross those bounds everywhere.
TEST(Blake2sp, IsLibb2sHashStreamedInPiecesOfAnySize) {
  for (const std::size_t size : {0, 1, 63, 64, 65, 511, 512, 513, 3 * 1024 * 1024 + 5}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 251) % 256);
    const std::string want = libb2_blake2sp(data);
    ASSERT_EQ(want.size(), 64u);
    const std::vector<std::size_t> kPieces = {1, 3, 63, 64, 65, 200, 511, 512, 513, 4096, 65537, size + 1};
    for (const std::size_t piece : kPieces) {
      SCOPED_TRACE(piece);
      Blake2sp h;
      for (std::size_t at = 0; at < size; at += piece) h.update(data.data() + at, std::min(piece, size - at));
      const auto got = h.digest();
      EXPECT_EQ(hex(got.data(), got.size()), want);
    }
    // Pieces of ever other sizes.
    Blake2sp h;
    for (std::size_t at = 0, step = 1; at < size; at += step, step = step * 3 % 1031 + 1) {
      h.update(data.data() + at, std::min(step, size - at));
    }
    const auto got = h.digest();
    EXPECT_EQ(hex(got.data(), got.size()), want);
  }
}

}  // namespace
}  // namespace extract
