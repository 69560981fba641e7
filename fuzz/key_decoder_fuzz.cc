// The key decoder over arbitrary terminal bytes, with timeouts falling
// anywhere between them, on a UTF-8 terminal and on a code page 437 one. No byte
// may give more than two keys (the Esc it cuts short, and itself); a
// character key is never a control byte; a timeout always settles what is
// pending; and after a timeout the decoder must read plain keys again: an
// ASCII letter as itself, the UTF-8 form of a code page 437 character as its
// byte, the arrows as arrows, and on the UTF-8 terminal one spelling of the
// key decoder tests' own table (picked by the byte) as that table says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "base/keys.h"
#include "fuzz_check.h"
#include "host/key_decoder.h"
#include "host/posix/iconv_charset.h"
#include "support/key_spelling_cases.h"

namespace {

using base::Key;
using base::KeyKind;

std::vector<Key> feed_all(host::KeyDecoder& d, const std::string& bytes) {
  std::vector<Key> out;
  for (unsigned char b : bytes) d.feed(b, out);
  return out;
}

void check_keys(const std::vector<Key>& keys, bool utf8) {
  for (const Key& k : keys) {
    FUZZ_CHECK(k.kind != KeyKind::kEndOfInput);
    if (k.kind == KeyKind::kChar) FUZZ_CHECK(k.byte >= 0x20 && (utf8 || k.byte != 0x7F));
  }
}

// A decoder that has just been settled reads plain keys plainly.
void check_recovered(host::KeyDecoder& d, bool utf8, unsigned char probe) {
  FUZZ_CHECK(!d.pending());
  FUZZ_CHECK(feed_all(d, "x") == std::vector{base::char_key('x')});
  FUZZ_CHECK(feed_all(d, "\x1b[D") == std::vector{base::key(KeyKind::kLeft)});
  if (utf8 && probe >= 0x80) {
    const std::string encoded = base::cp437_to_utf8(std::string(1, static_cast<char>(probe)));
    FUZZ_CHECK(feed_all(d, encoded) == std::vector{base::char_key(probe)});
  }
  if (utf8) {
    const support::KeySpelling& spelling = support::key_spelling_cases()[probe % support::key_spelling_cases().size()];
    fuzz::case_in_check() = spelling.bytes;
    std::vector<Key> keys = feed_all(d, std::string(spelling.bytes));
    d.timeout(keys);
    FUZZ_CHECK(keys == std::vector{base::key(spelling.want)});
    fuzz::case_in_check() = {};
  }
  FUZZ_CHECK(!d.pending());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool utf8 = in.ConsumeBool();
  const host::IconvCharset charset(utf8 ? "UTF-8" : "IBM437");
  host::KeyDecoder decoder(charset);
  std::vector<Key> keys;
  while (in.remaining_bytes() > 0) {
    const std::uint8_t byte = in.ConsumeIntegral<std::uint8_t>();
    const bool time_out = in.ConsumeProbability<float>() < 0.1f;
    const std::size_t before = keys.size();
    decoder.feed(byte, keys);
    FUZZ_CHECK(keys.size() - before <= 2);
    if (time_out) {
      const std::size_t at = keys.size();
      decoder.timeout(keys);
      FUZZ_CHECK(keys.size() - at <= 1);
      check_keys(keys, utf8);
      keys.clear();
      check_recovered(decoder, utf8, byte);
    }
  }
  check_keys(keys, utf8);
  decoder.timeout(keys);
  check_keys(keys, utf8);
  check_recovered(decoder, utf8, 0xA2);
  return 0;
}
