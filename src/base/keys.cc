/*
 * Turns one input byte into an editor key; the named control bytes are matched first, so the 0x20
 * test only sorts the rest.
 */
#include "base/keys.h"

namespace base {

Key key_of_input_byte(unsigned char byte) {
  switch (byte) {
    case 0x0D:
    case 0x0A: return key(KeyKind::kEnter);
    case 0x03:
    case 0x1C: return key(KeyKind::kBreak);
    case 0x08: return key(KeyKind::kBackspace);
    case 0x09: return key(KeyKind::kTab);
    case 0x1B: return key(KeyKind::kEscape);
    default: break;
  }
  if (byte >= 0x20) return char_key(byte);
  return key(KeyKind::kOther);
}

}  // namespace base
