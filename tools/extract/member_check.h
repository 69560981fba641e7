// What a member's own headers say its bytes must be: the size and the CRC32
// or BLAKE2sp hash against which the bytes that any reader gives are
// checked, so that nothing unchecked is ever written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "member_data.h"

namespace extract {

struct MemberCheck {
  std::optional<std::uint64_t> size;
  std::optional<std::uint32_t> crc;
  std::optional<std::array<std::uint8_t, 32>> blake2sp;
};

// A MemberData ready for the bytes of such a member: hashing with BLAKE2sp
// when the check needs it. Sets `error` and returns false when it cannot
// be checked at all: no CRC nor hash, or too big.
bool prepare_data(const MemberCheck& check, MemberData& data, std::string& error);

// Empty when `data` is the member's bytes; else the reason it is not.
std::string verify(const MemberData& data, const MemberCheck& check);

// The one reason for a member bigger than is ever read.
std::string too_big_to_check();

}  // namespace extract
