// BLAKE2sp, the hash a RAR 5 member may carry in place of its CRC32: eight
// BLAKE2s leaves (fanout 8, depth 2, node offsets 0-7, the last leaf marked
// as the last node) that take the 64-byte blocks of the input in turn, and a
// root over the eight 32-byte leaf hashes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "blake2s.h"

namespace extract {

class Blake2sp {
 public:
  Blake2sp();

  void update(const void* bytes, std::size_t count);
  // The hash of every byte given; no update may follow.
  std::array<std::uint8_t, 32> digest();

 private:
  static constexpr std::size_t kLeaves = 8;
  static constexpr std::size_t kBlock = 64;
  std::vector<Blake2s> leaves_;
  std::uint64_t total_ = 0;
  std::optional<std::array<std::uint8_t, 32>> digest_;
};

}  // namespace extract
