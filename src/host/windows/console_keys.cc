/*
 * Maps one key record to at most one key and keeps no state between calls. Releases and lone
 * modifiers drop out first, then come the breaks, Alt alone, the keys known by their virtual key,
 * and last the character. The order matters: Enter and Backspace carry control characters too,
 * which the character tests would turn into kOther.
 */
#include "host/windows/console_keys.h"

#include <windows.h>

#include "base/code_page.h"

namespace host::windows {
namespace {

using base::Key;
using base::KeyKind;

constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

bool modifier_alone(std::uint16_t vk) {
  switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<Key> key_of_record(const KeyRecord& record) {
  if (!record.down || modifier_alone(record.virtual_key)) return std::nullopt;
  const bool ctrl = (record.modifiers & kCtrl) != 0;
  const bool alt = (record.modifiers & kAlt) != 0;
  // Ctrl and Alt together are AltGr on many layouts: its characters count.
  const bool alt_only = alt && !ctrl;
  if (record.virtual_key == VK_CANCEL) return base::key(KeyKind::kBreak);  // Ctrl-Break
  // AltGr sets both ctrl and alt, so it passes this test and the next and can still type a
  // character.
  if (ctrl && !alt && (record.virtual_key == 'C' || record.character == 0x03)) return base::key(KeyKind::kBreak);
  if (ctrl && !alt && record.character == 0x1C) return base::key(KeyKind::kBreak);  // Ctrl-\, as on Linux
  // Stands before the switch, so that Alt-Left gives kOther and not kLeft.
  if (alt_only) return base::key(KeyKind::kOther);
  switch (record.virtual_key) {
    case VK_RETURN: return base::key(KeyKind::kEnter);
    case VK_BACK: return base::key(KeyKind::kBackspace);
    case VK_DELETE: return base::key(KeyKind::kDelete);
    case VK_LEFT: return base::key(ctrl ? KeyKind::kWordLeft : KeyKind::kLeft);
    case VK_RIGHT: return base::key(ctrl ? KeyKind::kWordRight : KeyKind::kRight);
    case VK_UP: return base::key(KeyKind::kUp);
    case VK_DOWN: return base::key(KeyKind::kDown);
    case VK_HOME: return base::key(KeyKind::kHome);
    case VK_END: return base::key(ctrl ? KeyKind::kCtrlEnd : KeyKind::kEnd);
    case VK_ESCAPE: return base::key(KeyKind::kEscape);
    case VK_INSERT: return base::key(KeyKind::kInsert);
    case VK_TAB: return base::key(KeyKind::kTab);
    default: break;
  }
  const char16_t c = record.character;
  // U+1F600 comes as two records, D83D and DE00: the first gives nothing and the second kRefused,
  // so the pair is refused once.
  if (c >= 0xD800 && c < 0xDC00) return std::nullopt;                   // the pair's first half
  if (c >= 0xDC00 && c < 0xE000) return base::key(KeyKind::kRefused);   // beyond the code page
  // F1, whose character is 0, ends here, as does Ctrl-A with 0x01.
  if (c < 0x20 || c == 0x7F) return base::key(KeyKind::kOther);         // no character, or a control
  if (const std::optional<unsigned char> byte = base::cp437_byte(c)) return base::char_key(*byte);
  return base::key(KeyKind::kRefused);
}

}  // namespace host::windows
