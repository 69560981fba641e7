// The key decoder: the bytes a terminal sends for keys, turned into keys.
// ESC sequences in their common spellings (CSI, SS3, the Linux console's
// ESC [ [), single control bytes, and characters (UTF-8, or the terminal's
// own set) turned into their code page 437 byte. ESC at once followed by a
// key is Alt+key, one key without a role. Fed one byte at a time; a pending
// sequence that no byte completes is settled by timeout().
#pragma once

#include <string>
#include <vector>

#include "base/keys.h"
#include "host/terminal_charset.h"

namespace host {

class KeyDecoder {
 public:
  // charset: the terminal's characters; it outlives the decoder.
  explicit KeyDecoder(const TerminalCharset& charset) : charset_(charset) {}

  void feed(unsigned char byte, std::vector<base::Key>& out);
  // No byte came in time: a lone ESC is the Esc key; ESC [ or ESC O alone
  // is Alt+[ or Alt+O; a sequence cut short is dropped; an unfinished UTF-8
  // character is refused.
  void timeout(std::vector<base::Key>& out);
  // A sequence is begun and waits for more bytes.
  bool pending() const { return state_ != State::kGround; }
  void reset();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8, kLocal, kOverlong };

  // One byte, in the state its name says.
  void ground(unsigned char byte, std::vector<base::Key>& out);
  void after_escape(unsigned char byte, std::vector<base::Key>& out);
  void in_csi(unsigned char byte, std::vector<base::Key>& out);
  void in_ss3(unsigned char byte, std::vector<base::Key>& out);
  void in_utf8(unsigned char byte, std::vector<base::Key>& out);
  void in_local(unsigned char byte, std::vector<base::Key>& out);
  // The byte that ends a sequence no key is made of (an overlong one, the
  // Linux console's function keys): one key of no role, or, when it ends
  // nothing, a byte of its own.
  void final_byte(unsigned char byte, std::vector<base::Key>& out);
  // A character key, or the Alt+key it is part of.
  void character(base::Key k, std::vector<base::Key>& out);
  // The terminal's own character in local_, once it is whole.
  void local_character(std::vector<base::Key>& out);
  base::Key csi_key(unsigned char final) const;
  base::Key ss3_key(unsigned char final) const;

  const TerminalCharset& charset_;
  State state_ = State::kGround;
  std::string params_;  // parameter and intermediate bytes of CSI / SS3
  char32_t code_point_ = 0;
  int continuation_ = 0;
  std::string local_;  // the bytes of a character of the terminal's own set
  bool alt_ = false;   // the character being read came right after ESC
};

}  // namespace host
