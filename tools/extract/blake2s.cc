/*
 * Hashes a byte stream in 64-byte blocks. The constructor folds the parameters into the state h_,
 * update feeds whole blocks to compress and keeps the tail in buf_, and digest compresses that
 * tail as the last block and writes h_ out. counter_ must already include a block's bytes when
 * compress is called. digest changes the state, so it is called once, after the last update.
 */
#include "blake2s.h"

#include <algorithm>
#include <cstring>

namespace extract {

namespace {

constexpr std::array<std::uint32_t, 8> kIv = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                                              0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};

constexpr std::uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void mix(std::uint32_t* v, int a, int b, int c, int d, std::uint32_t x, std::uint32_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 12);
  v[a] = v[a] + v[b] + y;
  v[d] = rotr(v[d] ^ v[a], 8);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 7);
}

}  // namespace

Blake2s::Blake2s(const Blake2sParams& p, std::string_view key) : last_node_(p.last_node) {
  // The parameter block, as eight little-endian words XORed into the IV.
  std::array<std::uint8_t, 32> block{};
  // The digest length goes into the starting state, so a shorter digest is not the beginning of a
  // longer one. Bytes left unset here stay zero and still count.
  block[0] = p.digest_length;
  block[1] = static_cast<std::uint8_t>(std::min<std::size_t>(key.size(), 32));
  block[2] = p.fanout;
  block[3] = p.depth;
  for (int i = 0; i < 6; ++i) block[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(p.node_offset >> (8 * i));
  block[14] = p.node_depth;
  block[15] = p.inner_length;
  for (std::size_t i = 0; i < h_.size(); ++i) h_[i] = kIv[i] ^ load32(block.data() + 4 * i);
  if (!key.empty()) {
    // The key is the first block, padded with zeros.
    std::memcpy(buf_.data(), key.data(), block[1]);
    // Marks the buffer full, not compressed: with no message after it, the key block is itself the
    // last block and digest must finish it.
    buffered_ = kBlock;
  }
}

void Blake2s::compress(const std::uint8_t* block, bool last) {
  std::uint32_t m[16];
  for (std::size_t i = 0; i < 16; ++i) m[i] = load32(block + 4 * i);
  std::uint32_t v[16];
  for (std::size_t i = 0; i < 8; ++i) {
    v[i] = h_[i];
    v[i + 8] = kIv[i];
  }
  // The byte count enters as two words, low half first, so equal blocks at different places mix
  // differently.
  v[12] ^= static_cast<std::uint32_t>(counter_);
  v[13] ^= static_cast<std::uint32_t>(counter_ >> 32);
  if (last) {
    v[14] = ~v[14];
    if (last_node_) v[15] = ~v[15];
  }
  for (const auto& s : kSigma) {
    mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  // Both halves of the work vector fold into the old state, which the next block then starts from.
  for (std::size_t i = 0; i < 8; ++i) h_[i] ^= v[i] ^ v[i + 8];
}

void Blake2s::update(const void* bytes, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  // A full block is compressed only once more bytes follow it: the last
  // block must be compressed as the last.
  while (count > 0) {
    if (buffered_ == kBlock) {
      counter_ += kBlock;
      compress(buf_.data(), false);
      buffered_ = 0;
    }
    if (buffered_ == 0) {
      // Whole blocks are hashed straight from the caller's memory. The test is strict so that at
      // least one byte stays for the buffer: 128 bytes compress one block and keep 64, 130
      // compress two and keep 2.
      while (count > kBlock) {
        counter_ += kBlock;
        compress(in, false);
        in += kBlock;
        count -= kBlock;
      }
    }
    const std::size_t n = std::min(count, kBlock - buffered_);
    std::memcpy(buf_.data() + buffered_, in, n);
    buffered_ += n;
    in += n;
    count -= n;
  }
}

std::array<std::uint8_t, 32> Blake2s::digest() {
  // Only real bytes are counted, not the zero padding: a 3-byte message ends with a counter of 3.
  counter_ += buffered_;
  std::fill(buf_.begin() + static_cast<std::ptrdiff_t>(buffered_), buf_.end(), std::uint8_t{0});
  compress(buf_.data(), true);
  std::array<std::uint8_t, 32> out{};
  // Words go out low byte first: out[5] is bits 8 to 15 of h_[1].
  for (std::size_t i = 0; i < 32; ++i) out[i] = static_cast<std::uint8_t>(h_[i / 4] >> (8 * (i % 4)));
  return out;
}

}  // namespace extract
