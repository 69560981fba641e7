// The bytes of one member as they arrive from a decoder or a pipe. At most
// kWriteCap bytes are kept: that is all that is ever written. Reading goes on,
// bytes dropped, until the member ends, so that its CRC can still be checked;
// past kReadCap the reading stops and the member counts as cut, unchecked (a
// member inflating to gigabytes then costs a few milliseconds, not minutes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace extract {

inline constexpr std::size_t kWriteCap = std::size_t{1} << 20;  // 1 MiB
inline constexpr std::uint64_t kReadCap = std::uint64_t{16} << 20;

class MemberData {
 public:
  // Takes the next bytes; returns false once kReadCap is passed and the
  // caller should stop reading.
  bool take(const char* bytes, std::size_t count);

  const std::string& kept() const { return kept_; }
  // CRC32 of every byte taken, the dropped ones included.
  std::uint32_t crc() const { return crc_; }
  std::uint64_t total() const { return total_; }
  // True when more bytes arrived than are kept.
  bool cut() const { return total_ > kept_.size(); }
  // True when reading stopped before the member's end.
  bool stopped() const { return total_ > kReadCap; }

 private:
  std::string kept_;
  std::uint64_t total_ = 0;
  std::uint32_t crc_ = 0;
};

}  // namespace extract
