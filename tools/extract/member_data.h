// The bytes of one member as they arrive from a decoder, a pipe or the
// archive itself. At most kWriteCap bytes are kept: that is all that is ever
// written. Reading goes on, bytes dropped, until the member ends, so that
// its CRC32 (and, when asked for, its BLAKE2sp hash) covers all of it; past
// kReadCap the reading stops and the member is too big to check (a member
// inflating to gigabytes then costs a few milliseconds, not minutes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace extract {

inline constexpr std::size_t kWriteCap = std::size_t{1} << 20;  // 1 MiB
inline constexpr std::uint64_t kReadCap = std::uint64_t{16} << 20;

class Blake2sp;

class MemberData {
 public:
  MemberData();
  ~MemberData();
  MemberData(MemberData&&) noexcept;
  MemberData& operator=(MemberData&&) noexcept;

  // Hashes every byte taken with BLAKE2sp too.
  void hash_blake2sp();

  // Takes the next bytes; returns false once kReadCap is passed and the
  // caller should stop reading.
  bool take(const char* bytes, std::size_t count);

  const std::string& kept() const { return kept_; }
  // CRC32 of every byte taken, the dropped ones included.
  std::uint32_t crc() const { return crc_; }
  // BLAKE2sp of every byte taken, when hash_blake2sp() was asked for.
  std::optional<std::array<std::uint8_t, 32>> blake2sp() const;
  std::uint64_t total() const { return total_; }
  // True when more bytes arrived than are kept.
  bool cut() const { return total_ > kept_.size(); }
  // True when reading stopped before the member's end.
  bool stopped() const { return total_ > kReadCap; }

 private:
  std::string kept_;
  std::uint64_t total_ = 0;
  std::uint32_t crc_ = 0;
  std::unique_ptr<Blake2sp> blake2sp_;
};

}  // namespace extract
