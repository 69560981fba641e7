/*
 * Builds a table of what the terminal is sent for each of the 256 byte values, so that show() only
 * looks up and concatenates.
 */
#include "host/terminal_charset.h"

#include "base/code_page.h"

namespace host {

TerminalCharset::TerminalCharset(std::optional<OtherSet> other) : utf8_(!other) {
  if (utf8_) {
    for (int b = 0; b < 256; ++b) {
      shown_[static_cast<std::size_t>(b)] = base::cp437_to_utf8(std::string(1, static_cast<char>(b)));
    }
    return;
  }
  // Only bytes is moved out; other->single_bytes is still read below.
  shown_ = std::move(other->bytes);
  for (std::string& bytes : shown_) {
    bool control = bytes.empty();
    for (const char c : bytes) {
      const auto u = static_cast<unsigned char>(c);
      // With single_bytes false, 0x85 may be part of a longer character, so it is kept.
      control |= u < 0x20 || u == 0x7F || (other->single_bytes && u >= 0x80 && u < 0xA0);
    }
    if (control) bytes.assign(1, '?');
  }
}

std::string TerminalCharset::show(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) out += shown_[static_cast<unsigned char>(c)];
  return out;
}

TerminalCharset::TypedChar TerminalCharset::typed(std::string_view) const { return {Typed::kRefused}; }

}  // namespace host
