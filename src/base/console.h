// The console dialogue: the operator's screen and keyboard, and the standard
// streams when they are redirected. Texts are code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/console_link.h"

namespace base {

class Console : public ConsoleLink {
 public:
  // (constructor, taking the display and streams of the host: the console's own)

  void open_console();                       // OpenConsole
  void clear_screen();                       // ClearScreen
  void show_text(std::string_view text);     // ShowText
  void show_line(std::string_view text);     // ShowLine
  void show_number_line(std::int16_t n);     // ShowNumberLine
  // AskReply: the prompt, then one reply line by the reply rules. Raises 62
  // when redirected input ends first; throws BreakTyped after "*Break*".
  std::string ask_reply(std::string_view prompt);
  void beep();                               // Beep

  void release_console() override;           // ReleaseConsole
  void reclaim_console() override;           // ReclaimConsole
  void write_report(std::string_view bytes) override;
  void key_prompt() override;
  void close_console() override;             // CloseConsole
};

}  // namespace base
