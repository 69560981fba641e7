// The terminal's character set as the Windows build makes it, from the
// system's code pages: what the shared test asks of iconv's names, less
// iconv's own transliterations.
#include "host/windows/code_page_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsTerminalCharset, TextsShownInTheConsolesCodePage) {
  const std::string text = "Error irrecuperable, c\xA2" "digo \xA5\xB0\xC4";
  const struct {
    std::string_view codeset;
    std::string want;
  } kCases[] = {
      {"UTF-8", "Error irrecuperable, c\xc3\xb3" "digo \xc3\x91\xe2\x96\x91\xe2\x94\x80"},
      {"65001", "Error irrecuperable, c\xc3\xb3" "digo \xc3\x91\xe2\x96\x91\xe2\x94\x80"},
      {"ISO-8859-1", "Error irrecuperable, c\xf3" "digo \xd1??"},
      {"CP850", "Error irrecuperable, c\xa2" "digo \xa5\xb0\xc4"},  // the box drawing is 850's too
      {"NO-SUCH-SET", "Error irrecuperable, c?digo ???"},       // unknown: ASCII
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.codeset));
    const host::windows::CodePageCharset charset(c.codeset);
    EXPECT_EQ(charset.show(text), c.want);
  }
  // ASCII has the letters through the system's best fit; what it makes of
  // box drawing differs between Windows versions, but is never a control.
  const host::windows::CodePageCharset ascii("ANSI_X3.4-1968");
  EXPECT_EQ(ascii.show("c\xA2" "digo \xA5"), "codigo N");
  EXPECT_EQ(ascii.show(0xC4).size(), 1u);
}

TEST(WindowsTerminalCharset, TypedBytesAreTakenOnlyAsTheirOwnCharacter) {
  using Typed = host::TerminalCharset::Typed;
  const struct {
    std::string_view codeset, bytes;
    Typed result;
    unsigned char byte;
  } kCases[] = {
      {"ISO-8859-1", "\xf3", Typed::kByte, 0xA2},
      {"ISO-8859-1", "\xc0", Typed::kRefused, 0},       // not in code page 437
      {"ANSI_X3.4-1968", "\xa2", Typed::kRefused, 0},   // not ASCII, though a lenient reading finds '"'
      {"ANSI_X3.4-1968", "a", Typed::kByte, 'a'},
      {"CP932", "\x82", Typed::kIncomplete, 0},         // a lead byte
      {"CP932", "\x82\xa0", Typed::kRefused, 0},        // a kana
      {"NO-SUCH-SET", "a", Typed::kRefused, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + std::string(c.bytes));
    const host::windows::CodePageCharset charset(c.codeset);
    const host::TerminalCharset::TypedChar typed = charset.typed(c.bytes);
    EXPECT_EQ(typed.result, c.result);
    if (c.result == Typed::kByte) {
      EXPECT_EQ(typed.byte, c.byte);
    }
  }
}

}  // namespace
