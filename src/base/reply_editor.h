// The reply editor: the line being typed at AskReply, fed one key at a time.
// The buffer holds at most 4,096 bytes, the host's path limit, so that any
// directory it can name can be typed; the edit position P runs 0..L; insert
// mode is off at the start of every reply.
#pragma once

#include <cstddef>
#include <string>

#include "base/keys.h"

namespace base {

class ReplyEditor {
 public:
  static constexpr std::size_t kMaxLength = 4096;

  enum class Outcome { kEditing, kEnter, kBreak };

  // Acts on one key. beeped() then tells whether it sounded the beep.
  Outcome feed(Key key);

  const std::string& buffer() const { return buffer_; }
  std::size_t position() const { return position_; }
  bool insert_mode() const { return insert_; }
  bool beeped() const { return beeped_; }

 private:
  // Enters one byte at P by the mode; false (and a beep) when it would make
  // the line longer than kMaxLength bytes.
  bool enter(unsigned char byte);

  std::string buffer_;
  std::size_t position_ = 0;
  bool insert_ = false;
  bool beeped_ = false;
};

}  // namespace base
