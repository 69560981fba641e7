#include "member_data.h"

#include <algorithm>

#include <zlib.h>

namespace extract {

bool MemberData::take(const char* bytes, std::size_t count) {
  if (kept_.size() < kWriteCap) {
    kept_.append(bytes, std::min(count, kWriteCap - kept_.size()));
  }
  crc_ = static_cast<std::uint32_t>(
      crc32(crc_, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
  total_ += count;
  return total_ <= kReadCap;
}

}  // namespace extract
