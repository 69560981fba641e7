// The code page 437 table against two references that do not share its
// code: glibc's iconv IBM437 for the bytes 0x20-0x7E and 0x80-0xFF, and the
// Unicode names of the PC's glyphs for the control bytes 0x01-0x1F and 0x7F
// (UnicodeData.txt from Debian's unicode-data).
#include "base/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The Unicode character of one byte by glibc's IBM437.
char32_t iconv_ibm437(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_p = in;
  char* out_p = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<std::size_t>(-1)) << static_cast<int>(byte);
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

std::map<char32_t, std::string> unicode_names() {
  std::map<char32_t, std::string> names;
  std::ifstream in("/usr/share/unicode/UnicodeData.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t semicolon = line.find(';');
    const std::size_t end = line.find(';', semicolon + 1);
    names[static_cast<char32_t>(std::stoul(line.substr(0, semicolon), nullptr, 16))] =
        line.substr(semicolon + 1, end - semicolon - 1);
  }
  return names;
}

TEST(CodePage437, PrintableBytesAreIconvsIbm437) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    SCOPED_TRACE(b);
    const auto byte = static_cast<unsigned char>(b);
    const char32_t want = iconv_ibm437(byte);
    EXPECT_EQ(base::cp437_char(byte), want);
    // Typed back, the character is the byte again.
    EXPECT_EQ(base::cp437_byte(want), std::optional<unsigned char>(byte));
  }
}

TEST(CodePage437, ControlBytesShowThePcsGlyphs) {
  // The PC's character set draws these in place of the controls.
  const char* const kGlyphs[] = {
      nullptr,
      "WHITE SMILING FACE", "BLACK SMILING FACE", "BLACK HEART SUIT", "BLACK DIAMOND SUIT",
      "BLACK CLUB SUIT", "BLACK SPADE SUIT", "BULLET", "INVERSE BULLET",
      "WHITE CIRCLE", "INVERSE WHITE CIRCLE", "MALE SIGN", "FEMALE SIGN",
      "EIGHTH NOTE", "BEAMED EIGHTH NOTES", "WHITE SUN WITH RAYS", "BLACK RIGHT-POINTING POINTER",
      "BLACK LEFT-POINTING POINTER", "UP DOWN ARROW", "DOUBLE EXCLAMATION MARK", "PILCROW SIGN",
      "SECTION SIGN", "BLACK RECTANGLE", "UP DOWN ARROW WITH BASE", "UPWARDS ARROW",
      "DOWNWARDS ARROW", "RIGHTWARDS ARROW", "LEFTWARDS ARROW", "RIGHT ANGLE",
      "LEFT RIGHT ARROW", "BLACK UP-POINTING TRIANGLE", "BLACK DOWN-POINTING TRIANGLE"};
  const std::map<char32_t, std::string> names = unicode_names();
  ASSERT_FALSE(names.empty()) << "no /usr/share/unicode/UnicodeData.txt";
  const auto name_of = [&](unsigned char byte) {
    const auto it = names.find(base::cp437_char(byte));
    return it == names.end() ? std::string("(none)") : it->second;
  };
  for (int b = 1; b < 0x20; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(name_of(static_cast<unsigned char>(b)), kGlyphs[b]);
  }
  EXPECT_EQ(name_of(0x7F), "HOUSE");
  EXPECT_EQ(base::cp437_char(0x00), U' ');
  // The glyphs are shown, never typed: they give no byte back.
  EXPECT_EQ(base::cp437_byte(base::cp437_char(0x01)), std::nullopt);
  EXPECT_EQ(base::cp437_byte(U'\u20AC'), std::nullopt);  // the euro sign is not in the code page
}

TEST(CodePage437, Utf8OfEveryByte) {
  std::string all;
  for (int b = 0; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = base::cp437_to_utf8(all);
  // Decoded again, it is the characters of the bytes, one each.
  std::u32string decoded;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    decoded.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  ASSERT_EQ(decoded.size(), 256u);
  for (int b = 0; b <= 0xFF; ++b) {
    EXPECT_EQ(decoded[static_cast<std::size_t>(b)], base::cp437_char(static_cast<unsigned char>(b))) << b;
  }
}

}  // namespace
