/*
 * Decides whether a member can be checked at all, then compares what MemberData counted and hashed
 * with the headers. prepare_data must come before the first byte is taken, since the BLAKE2sp hash
 * covers only bytes taken after it is switched on.
 */
#include "member_check.h"

namespace extract {

std::string too_big_to_check() { return "the member is larger than 16 MiB, too big to check: not extracted"; }

bool prepare_data(const MemberCheck& check, MemberData& data, std::string& error) {
  if (check.size && *check.size > kReadCap) {
    error = too_big_to_check();
    return false;
  }
  if (check.blake2sp) {
    data.hash_blake2sp();
    return true;
  }
  if (!check.crc) {
    error = "the member carries no checksum to check it by";
    return false;
  }
  return true;
}

std::string verify(const MemberData& data, const MemberCheck& check) {
  // Comes first because a stopped member has only a partial count and CRC, which would be reported
  // as a mismatch.
  if (data.stopped()) return too_big_to_check();
  if (check.size && data.total() != *check.size) {
    return "read " + std::to_string(data.total()) + " bytes where the member holds " + std::to_string(*check.size);
  }
  if (check.crc && data.crc() != *check.crc) return "CRC error";
  if (check.blake2sp) {
    if (data.blake2sp() != check.blake2sp) return "BLAKE2sp hash error";
  }
  return {};
}

}  // namespace extract
