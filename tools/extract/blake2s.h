// BLAKE2s (RFC 7693): the 32-bit BLAKE2 hash, with the parameter block that
// tree hashing needs (fanout, depth, node offset and depth, inner length,
// the last-node flag). Bytes may come in pieces of any size; the hash is
// that of their concatenation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace extract {

struct Blake2sParams {
  std::uint8_t digest_length = 32;  // 1 to 32
  std::uint8_t fanout = 1;
  std::uint8_t depth = 1;
  std::uint64_t node_offset = 0;    // 48 bits
  std::uint8_t node_depth = 0;
  std::uint8_t inner_length = 0;
  bool last_node = false;
};

class Blake2s {
 public:
  // `key` holds at most 32 bytes; empty for the unkeyed hash.
  explicit Blake2s(const Blake2sParams& params = {}, std::string_view key = {});

  void update(const void* bytes, std::size_t count);
  // The first digest_length bytes are the hash; no update may follow.
  std::array<std::uint8_t, 32> digest();

 private:
  static constexpr std::size_t kBlock = 64;
  void compress(const std::uint8_t* block, bool last);

  std::array<std::uint32_t, 8> h_{};
  std::uint64_t counter_ = 0;  // bytes compressed so far, the current block included
  std::array<std::uint8_t, kBlock> buf_{};
  std::size_t buffered_ = 0;
  bool last_node_ = false;
};

}  // namespace extract
