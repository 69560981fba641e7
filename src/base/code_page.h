// Code page 437: the PC's character set, in which every text of the program
// is written. The display of a UTF-8 terminal shows each byte as its code
// page 437 character; typed characters come back as their byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The character of a byte: 0x20-0x7E as ASCII, 0x80-0xFF and the glyphs of
// 0x01-0x1F and 0x7F as the PC shows them; 0x00 as a blank.
char32_t cp437_char(unsigned char byte);

// The bytes encoded as UTF-8, each by cp437_char.
std::string cp437_to_utf8(std::string_view bytes);

// The byte whose character is c, if code page 437 has it. ASCII 0x20-0x7E
// maps to itself; the control glyphs are not looked up (they are never typed).
std::optional<unsigned char> cp437_byte(char32_t c);

}  // namespace base
