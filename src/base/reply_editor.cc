/*
 * Applies one key at a time to the line being typed, keeping the edit position between 0 and the
 * line's length. feed first clears the beep and, for the keys in ends_insert, insert mode, and
 * then acts on the key. Typed characters, Tab and Right at the line's end all go through enter,
 * which alone makes the line longer and so alone checks the limit.
 */
#include "base/reply_editor.h"

namespace base {
namespace {

// Words for Ctrl+Left and Ctrl+Right: runs of ASCII letters and digits.
bool is_word_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The keys that switch insert mode off before they act.
bool ends_insert(KeyKind kind) {
  switch (kind) {
    case KeyKind::kEnter:
    case KeyKind::kLeft:
    case KeyKind::kRight:
    case KeyKind::kUp:
    case KeyKind::kDown:
    case KeyKind::kWordLeft:
    case KeyKind::kWordRight:
    case KeyKind::kHome:
    case KeyKind::kEnd:
    case KeyKind::kCtrlEnd:
    case KeyKind::kEscape:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ReplyEditor::enter(unsigned char byte) {
  const char c = static_cast<char>(byte);
  // Overwriting keeps the length, so it works even in a full line; inserting, or typing at the
  // end, needs room.
  if (position_ < buffer_.size() && !insert_) {
    buffer_[position_] = c;
  } else {
    if (buffer_.size() >= kMaxLength) {
      beeped_ = true;
      return false;
    }
    buffer_.insert(position_, 1, c);
  }
  ++position_;
  return true;
}

ReplyEditor::Outcome ReplyEditor::feed(Key key) {
  beeped_ = false;
  if (ends_insert(key.kind)) insert_ = false;
  const auto at_word = [this](std::size_t i) {
    return is_word_byte(static_cast<unsigned char>(buffer_[i]));
  };
  switch (key.kind) {
    case KeyKind::kChar:
      enter(key.byte);
      break;
    case KeyKind::kEnter:
      return Outcome::kEnter;
    case KeyKind::kBreak:
      return Outcome::kBreak;
    case KeyKind::kBackspace:
      if (position_ > 0) buffer_.erase(--position_, 1);
      break;
    case KeyKind::kDelete:
      if (position_ < buffer_.size()) buffer_.erase(position_, 1);
      break;
    case KeyKind::kLeft:
      if (position_ > 0) --position_;
      break;
    case KeyKind::kRight:
      if (position_ < buffer_.size()) {
        ++position_;
      } else {
        // At the end of the line, Right types a blank instead of moving.
        enter(' ');
      }
      break;
    case KeyKind::kHome:
      position_ = 0;
      break;
    case KeyKind::kEnd:
      position_ = buffer_.size();
      break;
    // Skips back over non-word bytes, then over the word: in "one, two" position 8 goes to 5, then
    // to 0.
    case KeyKind::kWordLeft:
      while (position_ > 0 && !at_word(position_ - 1)) --position_;
      while (position_ > 0 && at_word(position_ - 1)) --position_;
      break;
    // Goes to the start of the next word: in "one, two" position 0 goes to 5.
    case KeyKind::kWordRight:
      while (position_ < buffer_.size() && at_word(position_)) ++position_;
      while (position_ < buffer_.size() && !at_word(position_)) ++position_;
      break;
    case KeyKind::kCtrlEnd:
      buffer_.erase(position_);
      break;
    case KeyKind::kEscape:
      buffer_.clear();
      position_ = 0;
      break;
    case KeyKind::kInsert:
      insert_ = !insert_;
      break;
    case KeyKind::kTab:
      // Blanks up to the next position that is a multiple of 8.
      do {
        // From position 3 this enters five blanks, from 8 eight. A refused blank leaves the
        // position unchanged, so without the break a full line could loop forever.
        if (!enter(' ')) break;
      } while (position_ % 8 != 0);
      break;
    case KeyKind::kUp:
    case KeyKind::kDown:
    case KeyKind::kOther:
    case KeyKind::kRefused:
      beeped_ = true;
      break;
    case KeyKind::kNone:
    case KeyKind::kResize:  // the console redraws; the line stays
    case KeyKind::kEndOfInput:
      break;
  }
  return Outcome::kEditing;
}

}  // namespace base
