// The keys of the console's KEY_EVENT records in the shared key model: what
// the Linux key decoder makes of a terminal's bytes, made here of a
// record's virtual key, character and modifier state. Pure, so that every
// record Wine cannot type is tested directly.
#pragma once

#include <cstdint>
#include <optional>

#include "base/keys.h"

namespace host::windows {

struct KeyRecord {
  bool down = true;
  std::uint16_t virtual_key = 0;  // VK_*
  char16_t character = 0;         // UTF-16 unit, 0 for none
  std::uint32_t modifiers = 0;    // dwControlKeyState
};

// The key a record makes, none for a release, a modifier alone, or the
// first half of a surrogate pair. Ctrl-C and Ctrl-Break are the break;
// Alt with a key has no role (AltGr, which is Ctrl and Alt together, types
// characters); a character code page 437 lacks is refused.
std::optional<base::Key> key_of_record(const KeyRecord& record);

}  // namespace host::windows
