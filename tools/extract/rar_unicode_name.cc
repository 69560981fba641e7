#include "rar_unicode_name.h"

#include <cstdint>
#include <vector>

#include "base/utf8.h"

namespace extract {

std::string rar_unicode_name(std::string_view stored) {
  const auto nul = stored.find('\0');
  if (nul == std::string_view::npos) return std::string(stored);
  const std::string_view name = stored.substr(0, nul);
  const std::string_view enc = stored.substr(nul + 1);
  // The coding: a high byte, then flag bytes, each holding four 2-bit
  // operations: 0 a byte with high byte 0, 1 a byte with the high byte
  // given, 2 a full 16-bit unit, 3 a run copied from the DOS name (with a
  // correction added to its bytes when the run's top bit is set).
  std::vector<std::uint32_t> units;
  std::size_t pos = 0;
  const auto byte_at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(enc[i])); };
  if (enc.empty()) return {};
  const std::uint32_t high = byte_at(pos++);
  unsigned flags = 0;
  int flag_bits = 0;
  while (pos < enc.size()) {
    if (flag_bits == 0) {
      flags = byte_at(pos++);
      flag_bits = 8;
      if (pos >= enc.size()) break;
    }
    switch (flags >> 6) {
      case 0:
        units.push_back(byte_at(pos++));
        break;
      case 1:
        units.push_back(byte_at(pos++) + (high << 8));
        break;
      case 2:
        if (pos + 1 >= enc.size()) return {};
        units.push_back(byte_at(pos) + (byte_at(pos + 1) << 8));
        pos += 2;
        break;
      default: {
        std::uint32_t length = byte_at(pos++);
        if ((length & 0x80) != 0) {
          if (pos >= enc.size()) return {};
          const std::uint32_t correction = byte_at(pos++);
          for (length = (length & 0x7F) + 2; length > 0 && units.size() < name.size(); --length) {
            const auto b = static_cast<unsigned char>(name[units.size()]);
            units.push_back(((b + correction) & 0xFF) + (high << 8));
          }
        } else {
          for (length += 2; length > 0 && units.size() < name.size(); --length) {
            units.push_back(static_cast<unsigned char>(name[units.size()]));
          }
        }
        break;
      }
    }
    flags = (flags << 2) & 0xFF;
    flag_bits -= 2;
  }
  std::string out;
  for (const std::uint32_t u : units) {
    if (u == 0) break;
    base::append_utf8(out, u);
  }
  return out;
}

}  // namespace extract
