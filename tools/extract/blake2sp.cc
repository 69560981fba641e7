/*
 * Deals the input out to eight leaf hashes and hashes their results, in leaf order, into one root.
 * total_ alone decides which leaf the next byte goes to, so pieces of any size give the same hash.
 */
#include "blake2sp.h"

#include <algorithm>

namespace extract {

namespace {

Blake2sParams node(std::uint64_t offset, std::uint8_t depth, bool last) {
  Blake2sParams p;
  p.fanout = 8;
  p.depth = 2;
  p.node_offset = offset;
  p.node_depth = depth;
  p.inner_length = 32;
  p.last_node = last;
  return p;
}

}  // namespace

Blake2sp::Blake2sp() {
  leaves_.reserve(kLeaves);
  for (std::size_t i = 0; i < kLeaves; ++i) leaves_.emplace_back(node(i, 0, i == kLeaves - 1));
}

void Blake2sp::update(const void* bytes, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    // Block k of the input goes to leaf k mod 8.
    const std::size_t leaf = static_cast<std::size_t>((total_ / kBlock) % kLeaves);
    // Stops at the block's edge: with total_ at 100, leaf 1 takes at most 28 bytes.
    const std::size_t n = std::min(count, kBlock - static_cast<std::size_t>(total_ % kBlock));
    leaves_[leaf].update(in, n);
    in += n;
    count -= n;
    total_ += n;
  }
}

std::array<std::uint8_t, 32> Blake2sp::digest() {
  // Finishing a leaf alters it, so the result is kept for repeated calls.
  if (!digest_) {
    Blake2s root(node(0, 1, true));
    for (Blake2s& leaf : leaves_) {
      const auto hash = leaf.digest();
      root.update(hash.data(), hash.size());
    }
    digest_ = root.digest();
  }
  return *digest_;
}

}  // namespace extract
