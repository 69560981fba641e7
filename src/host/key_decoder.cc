#include "host/key_decoder.h"

#include <charconv>

#include "base/code_page.h"

namespace host {
namespace {

using base::Key;
using base::KeyKind;
using base::key;

// Longest parameter string kept; a longer one is junk and is dropped.
constexpr std::size_t kMaxParams = 16;
// Longest character of a terminal's own set (not UTF-8) waited for.
constexpr std::size_t kMaxLocalBytes = 8;

// The numbers of a parameter string "1;5": missing ones are 0.
std::vector<int> numbers(const std::string& params) {
  std::vector<int> out;
  std::size_t i = 0;
  while (i <= params.size()) {
    const std::size_t end = params.find(';', i);
    const std::size_t stop = end == std::string::npos ? params.size() : end;
    int value = 0;
    std::from_chars(params.data() + i, params.data() + stop, value);
    out.push_back(value);
    if (end == std::string::npos) break;
    i = end + 1;
  }
  return out;
}

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4).
bool has_ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

Key arrow(unsigned char final, bool ctrl) {
  switch (final) {
    case 'A': return key(KeyKind::kUp);
    case 'B': return key(KeyKind::kDown);
    case 'C': return key(ctrl ? KeyKind::kWordRight : KeyKind::kRight);
    case 'D': return key(ctrl ? KeyKind::kWordLeft : KeyKind::kLeft);
    case 'H': return key(ctrl ? KeyKind::kOther : KeyKind::kHome);
    case 'F': return key(ctrl ? KeyKind::kCtrlEnd : KeyKind::kEnd);
    default: return key(KeyKind::kOther);
  }
}

}  // namespace

void KeyDecoder::reset() {
  state_ = State::kGround;
  alt_ = false;
  local_.clear();
  params_.clear();
  code_point_ = 0;
  continuation_ = 0;
}

Key KeyDecoder::csi_key(unsigned char final) const {
  const std::vector<int> p = numbers(params_);
  const bool private_or_intermediate =
      params_.find_first_not_of("0123456789;") != std::string::npos;
  if (final == 'R' || final == 'I' || final == 'O') {
    return key(KeyKind::kNone);  // a late cursor report, focus in / out
  }
  if (private_or_intermediate) return key(KeyKind::kOther);
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F': {
      // ESC [ 1 ; 5 D (xterm), ESC [ 5 D (old xterm, screen).
      int modifier = p.size() >= 2 ? p[1] : (p[0] > 1 ? p[0] : 1);
      return arrow(final, has_ctrl(modifier));
    }
    case '~':
    case '^': {  // rxvt writes its Ctrl forms with ^
      const bool ctrl = final == '^' || (p.size() >= 2 && has_ctrl(p[1]));
      switch (p[0]) {
        case 1: case 7: return key(ctrl ? KeyKind::kOther : KeyKind::kHome);
        case 4: case 8: return key(ctrl ? KeyKind::kCtrlEnd : KeyKind::kEnd);
        case 2: return key(ctrl ? KeyKind::kOther : KeyKind::kInsert);
        case 3: return key(ctrl ? KeyKind::kOther : KeyKind::kDelete);
        default: return key(KeyKind::kOther);
      }
    }
    default:
      return key(KeyKind::kOther);
  }
}

Key KeyDecoder::ss3_key(unsigned char final) const {
  const std::vector<int> p = numbers(params_);
  const bool ctrl = has_ctrl(p.back());
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
      return arrow(final, ctrl);
    case 'a': return key(KeyKind::kUp);  // rxvt: ESC O a..d are the Ctrl arrows
    case 'b': return key(KeyKind::kDown);
    case 'c': return key(KeyKind::kWordRight);
    case 'd': return key(KeyKind::kWordLeft);
    case 'M': return key(KeyKind::kEnter);  // keypad Enter
    default: return key(KeyKind::kOther);
  }
}

void KeyDecoder::ground(unsigned char byte, std::vector<Key>& out) {
  switch (byte) {
    case 0x1B:
      state_ = State::kEscape;
      return;
    case 0x0D:
    case 0x0A:  // Ctrl+J, and line ends pasted from elsewhere
      out.push_back(key(KeyKind::kEnter));
      return;
    case 0x7F:
    case 0x08:
      out.push_back(key(KeyKind::kBackspace));
      return;
    case 0x09:
      out.push_back(key(KeyKind::kTab));
      return;
    case 0x03:
    case 0x1C:  // Ctrl+\ stands for Ctrl+Break
      out.push_back(key(KeyKind::kBreak));
      return;
    default:
      break;
  }
  if (byte < 0x20) {
    out.push_back(key(KeyKind::kOther));
  } else if (byte < 0x80) {
    character(base::char_key(byte), out);
  } else if (!charset_.utf8()) {
    state_ = State::kLocal;
    local_.assign(1, static_cast<char>(byte));
    local_character(out);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    code_point_ = byte & (0x3F >> continuation_);
  } else {
    character(key(KeyKind::kRefused), out);  // a stray continuation byte
  }
}

void KeyDecoder::character(Key k, std::vector<Key>& out) {
  out.push_back(alt_ ? key(KeyKind::kOther) : k);
  alt_ = false;
}

void KeyDecoder::local_character(std::vector<Key>& out) {
  const TerminalCharset::TypedChar typed = charset_.typed(local_);
  if (typed.result == TerminalCharset::Typed::kIncomplete && local_.size() < kMaxLocalBytes) return;
  state_ = State::kGround;
  local_.clear();
  character(typed.result == TerminalCharset::Typed::kByte ? base::char_key(typed.byte) : key(KeyKind::kRefused), out);
}

void KeyDecoder::feed(unsigned char byte, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround:
      ground(byte, out);
      return;
    case State::kEscape:
      after_escape(byte, out);
      return;
    case State::kCsi:
      in_csi(byte, out);
      return;
    case State::kSs3:
      in_ss3(byte, out);
      return;
    case State::kOverlong:
      if (byte >= 0x20 && byte <= 0x3F) return;
      final_byte(byte, out);
      return;
    case State::kLinuxFunction:
      final_byte(byte, out);
      return;
    case State::kUtf8:
      in_utf8(byte, out);
      return;
    case State::kLocal:
      in_local(byte, out);
      return;
  }
}

void KeyDecoder::after_escape(unsigned char byte, std::vector<Key>& out) {
  if (byte == '[') {
    state_ = State::kCsi;
    params_.clear();
  } else if (byte == 'O') {
    state_ = State::kSs3;
    params_.clear();
  } else if (byte == 0x1B) {
    out.push_back(key(KeyKind::kEscape));  // the second ESC may begin a sequence
  } else if (byte == 0x03 || byte == 0x1C) {
    // The break stays the break, whatever came just before it.
    state_ = State::kGround;
    out.push_back(key(KeyKind::kBreak));
  } else if (byte >= 0x80) {
    // Alt with a character beyond ASCII: one key once it is whole.
    alt_ = true;
    state_ = State::kGround;
    ground(byte, out);
  } else {
    // ESC at once followed by a key is how terminals send Alt+key: one
    // key, which has no role.
    state_ = State::kGround;
    out.push_back(key(KeyKind::kOther));
  }
}

void KeyDecoder::in_csi(unsigned char byte, std::vector<Key>& out) {
  if (params_.empty() && byte == '[') {
    state_ = State::kLinuxFunction;  // ESC [ [ A: the Linux console's F1..F5
  } else if (byte >= 0x20 && byte <= 0x3F) {
    params_.push_back(static_cast<char>(byte));
    if (params_.size() > kMaxParams) {
      state_ = State::kOverlong;  // junk: swallowed up to its final byte
      params_.clear();
    }
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::kGround;
    out.push_back(csi_key(byte));
    params_.clear();
  } else {
    // A control byte or ESC cuts the sequence short; the byte counts.
    reset();
    ground(byte, out);
  }
}

void KeyDecoder::in_ss3(unsigned char byte, std::vector<Key>& out) {
  if (byte >= '0' && byte <= '9' && params_.size() < kMaxParams) {
    params_.push_back(static_cast<char>(byte));  // ESC O 5 D
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::kGround;
    out.push_back(ss3_key(byte));
    params_.clear();
  } else {
    reset();
    ground(byte, out);
  }
}

void KeyDecoder::final_byte(unsigned char byte, std::vector<Key>& out) {
  state_ = State::kGround;
  if (byte >= 0x40 && byte <= 0x7E) {
    out.push_back(key(KeyKind::kOther));
  } else {
    ground(byte, out);
  }
}

void KeyDecoder::in_utf8(unsigned char byte, std::vector<Key>& out) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;
    character(key(KeyKind::kRefused), out);
    ground(byte, out);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--continuation_ == 0) {
    state_ = State::kGround;
    const std::optional<unsigned char> cp = base::cp437_byte(code_point_);
    character(cp && *cp >= 0x20 ? base::char_key(*cp) : key(KeyKind::kRefused), out);
  }
}

void KeyDecoder::in_local(unsigned char byte, std::vector<Key>& out) {
  if (byte < 0x20 || byte == 0x7F) {
    // A control byte cuts the character short; the byte counts.
    state_ = State::kGround;
    local_.clear();
    character(key(KeyKind::kRefused), out);
    ground(byte, out);
    return;
  }
  local_.push_back(static_cast<char>(byte));
  local_character(out);
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  if (state_ == State::kEscape) {
    out.push_back(key(KeyKind::kEscape));
  } else if (state_ == State::kUtf8 || state_ == State::kLocal) {
    character(key(KeyKind::kRefused), out);
  } else if ((state_ == State::kCsi || state_ == State::kSs3) && params_.empty()) {
    out.push_back(key(KeyKind::kOther));  // Alt+[ or Alt+O, no sequence after all
  }
  reset();
}

}  // namespace host
