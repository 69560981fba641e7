// A terminal's character set on Windows, where a set is a code page and
// the conversions are the system's own (MultiByteToWideChar,
// WideCharToMultiByte, with its best fit for what a page lacks). The names
// taken are those the Linux build takes ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968", "KOI8-R", ...), plus "CPnnn", "IBMnnn", "WINDOWS-nnn"
// and a bare code page number; a name none of these is shown as ASCII.
// The console itself is switched to UTF-8 (code page 65001) where it can
// be, so the other sets serve a console that refuses the switch.
#pragma once

#include <string_view>

#include "host/terminal_charset.h"

namespace host::windows {

class CodePageCharset final : public TerminalCharset {
 public:
  explicit CodePageCharset(std::string_view codeset);

  TypedChar typed(std::string_view bytes) const override;

 private:
  unsigned code_page_;  // 0 when the set is none the system has
};

}  // namespace host::windows
