/*
 * Checks the conversion between the program's bytes and a terminal's character set, in both
 * directions. The tests build an IconvCharset from a codeset name, then look at what show makes of
 * a text or a single byte and what typed makes of incoming bytes. A name unknown to iconv still
 * gives a usable object.
 */
#include "host/posix/iconv_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalCharset, TextsShownInTheTerminalsSet) {
  // The literal is split after \xA2 because a hex escape takes every hex digit that follows, and
  // the d of "digo" is one.
  const std::string text = "Error irrecuperable, c\xA2" "digo \xA5\xB0\x01";
  const struct {
    std::string_view codeset;
    std::string want;
  } kCases[] = {
      {"UTF-8", "Error irrecuperable, c\xc3\xb3" "digo \xc3\x91\xe2\x96\x91\xe2\x98\xba"},
      {"ISO-8859-1", "Error irrecuperable, c\xf3" "digo \xd1?:)"},
      {"ANSI_X3.4-1968", "Error irrecuperable, codigo N?:)"},  // transliterated
      {"NO-SUCH-SET", "Error irrecuperable, c?digo ???"},   // iconv does not know it: ASCII
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.codeset));
    const host::IconvCharset charset(c.codeset);
    EXPECT_EQ(charset.show(text), c.want);
  }
}

TEST(TerminalCharset, NoByteIsShownAsAControl) {
  for (const std::string_view codeset : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R", "EUC-JP", "IBM437"}) {
    SCOPED_TRACE(std::string(codeset));
    const host::IconvCharset charset(codeset);
    // UTF-8 and EUC-JP can use bytes from 0x80 to 0x9F inside longer characters, so that range is
    // refused just for the single-byte sets.
    const bool single_bytes = codeset != "UTF-8" && codeset != "EUC-JP";
    for (int b = 0; b < 256; ++b) {
      const std::string_view shown = charset.show(static_cast<unsigned char>(b));
      EXPECT_FALSE(shown.empty()) << b;
      for (const char c : shown) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 && u != 0x7F) << b;
        if (single_bytes) {
          EXPECT_FALSE(u >= 0x80 && u < 0xA0) << b;  // C1 on an 8-bit terminal
        }
      }
    }
  }
}

TEST(TerminalCharset, TypedCharactersBack) {
  using Typed = host::IconvCharset::Typed;
  const host::IconvCharset latin1("ISO-8859-1");
  EXPECT_EQ(latin1.typed("\xf3").result, Typed::kByte);
  EXPECT_EQ(latin1.typed("\xf3").byte, 0xA2);
  EXPECT_EQ(latin1.typed("\xc0").result, Typed::kRefused);
  const host::IconvCharset euc("EUC-JP");
  // A lead byte is not refused: 0xA6 alone waits for more, and with 0xC1 after it gives 0xE0.
  EXPECT_EQ(euc.typed("\xa6").result, Typed::kIncomplete);
  EXPECT_EQ(euc.typed("\xa6\xc1").byte, 0xE0);
  EXPECT_EQ(euc.typed("\xa4\xa2").result, Typed::kRefused);  // a kana: not in the code page
}

}  // namespace
