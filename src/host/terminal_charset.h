// The terminal's character set, for texts in code page 437: each byte
// shown as the terminal's bytes for its character, and characters typed on
// the terminal turned back into bytes. UTF-8 uses the PC's glyphs (the
// control bytes too); any other set goes through iconv, transliterating
// what it lacks. What a byte is shown as is never a control (C0, DEL, and
// in a set of single bytes 0x80-0x9F, which terminals may take as C1): '?'
// stands for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class TerminalCharset {
 public:
  // codeset: the character set's iconv name ("UTF-8", "ANSI_X3.4-1968",
  // "ISO-8859-1", ...). One that iconv does not know is shown as ASCII.
  explicit TerminalCharset(std::string_view codeset);
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  bool utf8() const { return utf8_; }

  // The bytes that show the byte's character.
  std::string_view show(unsigned char byte) const { return shown_[byte]; }
  std::string show(std::string_view text) const;

  // One character typed on a terminal that is not UTF-8, as its bytes so
  // far: not whole yet, its code page 437 byte, or refused (code page 437
  // has no such character, or the bytes are none).
  enum class Typed { kIncomplete, kByte, kRefused };
  struct TypedChar {
    Typed result;
    unsigned char byte = 0;
  };
  TypedChar typed(std::string_view bytes) const;

 private:
  bool utf8_;
  bool single_bytes_ = true;  // every character is one byte
  std::array<std::string, 256> shown_;
  void* from_terminal_;  // iconv_t, to IBM437; (void*)-1 when there is none
};

}  // namespace host
