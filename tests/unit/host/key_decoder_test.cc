#include "host/key_decoder.h"

#include "support/built_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/key_spelling_cases.h"

namespace {

using base::Key;
using base::KeyKind;
using base::char_key;
using base::key;

// Every byte fed, then the timeout that settles what is still pending.
std::vector<Key> decode_all(std::string_view bytes, std::string_view codeset = "UTF-8") {
  const support::HostCharset charset(codeset);
  host::KeyDecoder decoder(charset);
  std::vector<Key> out;
  for (const char c : bytes) decoder.feed(static_cast<unsigned char>(c), out);
  decoder.timeout(out);
  EXPECT_FALSE(decoder.pending());
  return out;
}

// The cases are shared with the key decoder fuzz target.
TEST(KeyDecoder, DecodesTerminalSpellings) {
  for (const auto& c : support::key_spelling_cases()) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_all(c.bytes), std::vector{key(c.want)});
  }
}

TEST(KeyDecoder, CharactersOfTheTerminalsSetBecomeCodePageBytes) {
  const struct {
    std::string_view bytes;
    std::string_view codeset;
    std::vector<Key> want;
  } kCases[] = {
      {"a ~", "UTF-8", {char_key('a'), char_key(' '), char_key('~')}},
      {"\xc3\xb3", "UTF-8", {char_key(0xA2)}},                 // ó
      {"\xc3\x91\xe2\x96\x91", "UTF-8", {char_key(0xA5), char_key(0xB0)}},  // Ñ ░
      {"\xe2\x82\xac", "UTF-8", {key(KeyKind::kRefused)}},    // € has no byte
      {"\xf0\x9f\x98\x80", "UTF-8", {key(KeyKind::kRefused)}},
      {"\xc3", "UTF-8", {key(KeyKind::kRefused)}},            // cut short
      {"\xc3" "a", "UTF-8", {key(KeyKind::kRefused), char_key('a')}},
      {"\xb3", "UTF-8", {key(KeyKind::kRefused)}},            // a stray continuation byte
      {"\xf3\xd1" "a", "ISO-8859-1", {char_key(0xA2), char_key(0xA5), char_key('a')}},  // ó Ñ
      {"\xc0", "ISO-8859-1", {key(KeyKind::kRefused)}},       // À is not in the code page
      {"\x85", "ISO-8859-1", {key(KeyKind::kRefused)}},       // a C1 control
      {"\xa2", "ANSI_X3.4-1968", {key(KeyKind::kRefused)}},   // the C locale: ASCII alone
      {"\xa6\xc1" "b", "EUC-JP", {char_key(0xE0), char_key('b')}},  // α, two bytes
      {"\xa6\r", "EUC-JP", {key(KeyKind::kRefused), key(KeyKind::kEnter)}},
      {"\xa6", "EUC-JP", {key(KeyKind::kRefused)}},
      {"\xa2\xff", "IBM437", {char_key(0xA2), char_key(0xFF)}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)) + " in " + std::string(c.codeset));
    EXPECT_EQ(decode_all(c.bytes, c.codeset), c.want);
  }
}

TEST(KeyDecoder, CutShortSequencesLeaveNoStrayBytes) {
  const struct {
    std::string_view bytes;
    std::vector<Key> want;
  } kCases[] = {
      {"\x1b[1;", {}},
      {"\x1b[1;5", {}},
      {"\x1b[\x1b[D", {key(KeyKind::kLeft)}},          // a new ESC cuts the first one short
      {"\x1b[1\r", {key(KeyKind::kEnter)}},            // the control byte still counts
      {"\x1b\x1b", {key(KeyKind::kEscape), key(KeyKind::kEscape)}},
      {"\x1b[11111111111111111111111D", {key(KeyKind::kOther)}},
      {"a\x1b[Db", {char_key('a'), key(KeyKind::kLeft), char_key('b')}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_all(c.bytes), c.want);
  }
}

TEST(KeyDecoder, AltKeyIsOneKeyWithoutRole) {
  // ESC at once followed by a key, as terminals send Alt+key: one key, so
  // the Esc of the line editor never acts on its own.
  const struct {
    std::string_view bytes;
    std::vector<Key> want;
  } kCases[] = {
      {"\x1bx", {key(KeyKind::kOther)}},
      {"\x1bx" "y", {key(KeyKind::kOther), char_key('y')}},
      {"\x1b\r", {key(KeyKind::kOther)}},
      {"\x1b\x7f", {key(KeyKind::kOther)}},
      {"\x1b\xc3\xb3", {key(KeyKind::kOther)}},            // Alt+ó
      {"\x1b\xc3" "a", {key(KeyKind::kOther), char_key('a')}},
      {"\x1b[", {key(KeyKind::kOther)}},                      // Alt+[
      {"\x1bO", {key(KeyKind::kOther)}},                      // Alt+O
      {"\x1b\x03", {key(KeyKind::kBreak)}},                  // the break stays the break
      {"\x1b\x1b[D", {key(KeyKind::kEscape), key(KeyKind::kLeft)}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_all(c.bytes), c.want);
  }
  // In another character set, too.
  EXPECT_EQ(decode_all("\x1b\xf3", "ISO-8859-1"), std::vector{key(KeyKind::kOther)});
  EXPECT_EQ(decode_all("\x1b\xa6\xc1", "EUC-JP"), std::vector{key(KeyKind::kOther)});
}

TEST(KeyDecoder, PendingUntilTimeout) {
  const host::TerminalCharset charset;  // UTF-8
  host::KeyDecoder decoder(charset);
  std::vector<Key> out;
  decoder.feed(0x1b, out);
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(out.empty());
  decoder.feed('[', out);
  decoder.feed('D', out);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(out, std::vector{key(KeyKind::kLeft)});
}

TEST(KeyDecoder, AnyByteSequenceYieldsOnlyKnownKeys) {
  // Every pair and triple of interesting bytes: no crash, never stuck pending.
  const std::string_view kBytes = "\x1b[O;15~DRa\r\x03\xc3\xb3\x80\xff\x7f";
  for (const char a : kBytes) {
    for (const char b : kBytes) {
      for (const char c : kBytes) {
        const std::string bytes{a, b, c};
        for (const Key k : decode_all(bytes)) {
          if (k.kind == KeyKind::kChar) {
            EXPECT_GE(k.byte, 0x20);
          }
        }
      }
    }
  }
}

}  // namespace
