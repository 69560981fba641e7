// A key of the reply editor, as decoded from the terminal or taken from a
// redirected standard input byte. Character keys carry their code page byte.
#pragma once

#include <chrono>

namespace base {

enum class KeyKind {
  kChar,       // a character key: byte 0x20-0xFF (or a terminal's own glyph)
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kWordLeft,   // Ctrl+Left
  kWordRight,  // Ctrl+Right
  kCtrlEnd,
  kEscape,
  kInsert,
  kTab,
  kBreak,      // Ctrl+C, Ctrl+Break
  kOther,      // a key without a role: beeps
  kRefused,    // a typed character the code page lacks: beeps
  kNone,       // a key that does nothing (the LF after a CR, a stray report)
  kResize,     // not a key: the display changed size while keys were awaited
  kEndOfInput, // redirected standard input has ended
};

struct Key {
  KeyKind kind = KeyKind::kNone;
  unsigned char byte = 0;  // for kChar

  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key char_key(unsigned char byte) { return Key{KeyKind::kChar, byte}; }
inline constexpr Key key(KeyKind kind) { return Key{kind, 0}; }

// The key of one byte of redirected standard input: each byte is one key,
// with no escape decoding and no timeout. CR and LF are Enter (the console
// takes the LF of a CR LF as part of that one end), 0x03 and 0x1C are the
// break, BS is Backspace, TAB is Tab, ESC is Esc, 0x20-0xFF are character
// keys, every other control byte beeps.
Key key_of_input_byte(unsigned char byte);

// Where the reply editor gets its keys from: the terminal's keyboard.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks until one key has been typed. Throws EndSignal when an end
  // request arrives from outside while it waits.
  virtual Key read_key() = 0;
  // Every key already typed (and not yet read) is dropped.
  virtual void discard_typed_ahead() = 0;
  // Waits this long without reading; keys typed meanwhile stay typed. Comes
  // back early when an end signal arrives from outside.
  virtual void pause(std::chrono::milliseconds length) = 0;
};

}  // namespace base
