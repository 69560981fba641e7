// The terminal's character set, for texts in code page 437: each byte
// shown as the terminal's bytes for its character, and characters typed on
// the terminal turned back into bytes. UTF-8 uses the PC's glyphs (the
// control bytes too); any other set is the host's conversion (on POSIX
// iconv's, IconvCharset), which hands the table of what each byte shows
// as. What a byte is shown as is never a control (C0, DEL, and in a set of
// single bytes 0x80-0x9F, which terminals may take as C1): '?' stands for
// it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class TerminalCharset {
 public:
  // What another set shows: bytes[b] the terminal's bytes for the character
  // of b (empty where the set has none); single_bytes when every character
  // of the set is one byte.
  struct OtherSet {
    std::array<std::string, 256> bytes;
    bool single_bytes = true;
  };

  // A UTF-8 terminal.
  TerminalCharset() : TerminalCharset(std::nullopt) {}
  virtual ~TerminalCharset() = default;
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  bool utf8() const { return utf8_; }

  // The bytes that show the byte's character.
  std::string_view show(unsigned char byte) const { return shown_[byte]; }
  std::string show(std::string_view text) const;

  // One character typed on a terminal that is not UTF-8, as its bytes so
  // far: not whole yet, its code page 437 byte, or refused (code page 437
  // has no such character, or the bytes are none). A UTF-8 terminal's
  // characters are decoded by the key decoder itself: this refuses them.
  enum class Typed { kIncomplete, kByte, kRefused };
  struct TypedChar {
    Typed result;
    unsigned char byte = 0;
  };
  virtual TypedChar typed(std::string_view bytes) const;

 protected:
  // nullopt: UTF-8.
  explicit TerminalCharset(std::optional<OtherSet> other);

 private:
  bool utf8_;
  std::array<std::string, 256> shown_;
};

}  // namespace host
