/*
 * Links the program's CP437 bytes with a terminal's character set in both directions. For output,
 * other_set works out in the constructor what to send for each of the 256 bytes, and the base
 * class receives that table. For input, typed converts through a descriptor that stays open as
 * long as the object. A UTF-8 name gets no table.
 */
#include "host/posix/iconv_charset.h"

#include <errno.h>
#include <iconv.h>
#include <locale.h>

#include <optional>
#include <string>

#include "base/code_page.h"

namespace host {
namespace {

// What iconv_open returns on failure; it also stands here for having no converter.
const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

bool is_utf8_name(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8" || codeset == "utf-8";
}

// Converts all of `in` with `cd`; false when iconv refuses any of it.
bool convert(iconv_t cd, std::string_view in, std::string& out, int* error = nullptr) {
  // Puts the descriptor back in its initial state, since it is used again after conversions that
  // failed midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Enough for the few characters passed here; longer output makes iconv fail with E2BIG, and so
  // convert returns false.
  char buffer[64];
  char* in_p = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_p = buffer;
  std::size_t out_left = sizeof buffer;
  std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  // Flushes what a stateful set still owes, such as the sequence that returns to its initial shift
  // state.
  if (r != static_cast<std::size_t>(-1)) r = iconv(cd, nullptr, nullptr, &out_p, &out_left);
  if (r == static_cast<std::size_t>(-1)) {
    if (error != nullptr) *error = errno;
    return false;
  }
  out.assign(buffer, static_cast<std::size_t>(out_p - buffer));
  return true;
}

// Whether every byte from 0x80 up is a whole character of the set alone.
bool single_bytes(const std::string& codeset) {
  const iconv_t cd = iconv_open("UTF-8", codeset.c_str());
  if (cd == kNone) return true;
  bool single = true;
  for (int b = 0x80; b < 0x100 && single; ++b) {
    std::string out;
    int error = 0;
    // EINVAL means the byte only begins a longer character, as 0xA4 does in EUC-JP. A byte refused
    // for another reason is merely unused and does not count against the set.
    if (!convert(cd, std::string(1, static_cast<char>(b)), out, &error)) single = error != EINVAL;
  }
  iconv_close(cd);
  return single;
}

// iconv transliterates by the tables of the thread's locale, and the C
// locale has next to none ("ó" gives "?"); C.UTF-8's tables are tried where
// the locale's own found nothing.
class TransliterationLocale {
 public:
  TransliterationLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
  ~TransliterationLocale() {
    if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
  }
  TransliterationLocale(const TransliterationLocale&) = delete;
  TransliterationLocale& operator=(const TransliterationLocale&) = delete;

  bool convert_in_it(iconv_t cd, std::string_view in, std::string& out) const {
    if (locale_ == static_cast<locale_t>(nullptr)) return false;
    // uselocale changes the calling thread only, and the previous locale is put back before
    // returning.
    const locale_t previous = uselocale(locale_);
    const bool ok = convert(cd, in, out);
    uselocale(previous);
    return ok;
  }

 private:
  locale_t locale_;
};

// What the set shows for each byte; nullopt for UTF-8.
std::optional<TerminalCharset::OtherSet> other_set(std::string_view codeset) {
  if (is_utf8_name(codeset)) return std::nullopt;
  TerminalCharset::OtherSet set;
  const std::string name(codeset);
  const iconv_t to_terminal = iconv_open((name + "//TRANSLIT").c_str(), "UTF-8");
  set.single_bytes = single_bytes(name);
  const TransliterationLocale fallback;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    std::string bytes;
    if (to_terminal == kNone) {
      if (b >= 0x20 && b < 0x7F) bytes.push_back(static_cast<char>(b));
    } else {
      const std::string character = base::cp437_to_utf8(std::string(1, static_cast<char>(byte)));
      if (!convert(to_terminal, character, bytes)) bytes.clear();
      // An empty result or "?" counts as nothing found and is tried again. What the second try
      // gives is kept, even another "?"; if it fails, the byte's entry stays empty.
      if ((bytes.empty() || bytes == "?") && !fallback.convert_in_it(to_terminal, character, bytes)) {
        bytes.clear();
      }
    }
    set.bytes[byte] = bytes;
  }
  if (to_terminal != kNone) iconv_close(to_terminal);
  return set;
}

}  // namespace

// The base is built first, so utf8() can be asked here. No //TRANSLIT this way: a typed character
// that CP437 lacks is refused, not replaced by a lookalike.
IconvCharset::IconvCharset(std::string_view codeset)
    : TerminalCharset(other_set(codeset)),
      from_terminal_(utf8() ? kNone : iconv_open("IBM437", std::string(codeset).c_str())) {}

IconvCharset::~IconvCharset() {
  if (from_terminal_ != kNone) iconv_close(static_cast<iconv_t>(from_terminal_));
}

// In ISO-8859-1 the byte 0xE9 (é) gives kByte with 0x82. kIncomplete tells the caller that more
// bytes may complete the character; control codes and results longer than one byte are refused.
IconvCharset::TypedChar IconvCharset::typed(std::string_view bytes) const {
  if (bytes.empty() || from_terminal_ == kNone) return {Typed::kRefused};
  std::string out;
  int error = 0;
  if (!convert(static_cast<iconv_t>(from_terminal_), bytes, out, &error)) {
    return {error == EINVAL ? Typed::kIncomplete : Typed::kRefused};
  }
  if (out.size() != 1 || static_cast<unsigned char>(out[0]) < 0x20) return {Typed::kRefused};
  return {Typed::kByte, static_cast<unsigned char>(out[0])};
}

}  // namespace host
