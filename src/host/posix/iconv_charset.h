// A terminal's character set through iconv, by the name the locale gives
// it ("UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", ...): what iconv lacks is
// transliterated, and a set that iconv does not know is shown as ASCII.
#pragma once

#include <string_view>

#include "host/terminal_charset.h"

namespace host {

class IconvCharset final : public TerminalCharset {
 public:
  explicit IconvCharset(std::string_view codeset);
  ~IconvCharset() override;

  TypedChar typed(std::string_view bytes) const override;

 private:
  void* from_terminal_;  // iconv_t, to IBM437; (void*)-1 when there is none
};

}  // namespace host
