/*
 * Keeps the beginning of a member while counting and hashing all that is taken.
 */
#include "member_data.h"

#include <algorithm>

#include <zlib.h>

#include "blake2sp.h"

namespace extract {

// Defaulted here, where Blake2sp is a complete type, as the unique_ptr needs in order to delete
// it.
MemberData::MemberData() = default;
MemberData::~MemberData() = default;
MemberData::MemberData(MemberData&&) noexcept = default;
MemberData& MemberData::operator=(MemberData&&) noexcept = default;

void MemberData::hash_blake2sp() { blake2sp_ = std::make_unique<Blake2sp>(); }

bool MemberData::take(const char* bytes, std::size_t count) {
  if (kept_.size() < kWriteCap) {
    // With 1,000,000 bytes kept, a chunk of 65,536 adds 48,576 and the rest is dropped.
    kept_.append(bytes, std::min(count, kWriteCap - kept_.size()));
  }
  crc_ = static_cast<std::uint32_t>(
      crc32(crc_, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
  if (blake2sp_) blake2sp_->update(bytes, count);
  total_ += count;
  // Exactly 16 MiB still returns true; one byte more returns false.
  return total_ <= kReadCap;
}

std::optional<std::array<std::uint8_t, 32>> MemberData::blake2sp() const {
  if (!blake2sp_) return std::nullopt;
  return blake2sp_->digest();
}

}  // namespace extract
