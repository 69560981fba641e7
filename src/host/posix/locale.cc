/*
 * Finds the character set of the user's locale and keeps the answer for the whole run. decide asks
 * the C library, and reads the environment's locale name itself only when setlocale fails. It
 * returns UTF-8 spelled as kUtf8, which locale_is_utf8 compares with.
 */
#include "host/posix/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"

namespace host {
namespace {

constexpr char kUtf8[] = "UTF-8";

std::string decide() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    const bool utf8 = names_utf8(environment_locale([](const char* name) { return std::getenv(name); }));
    return utf8 ? kUtf8 : "ANSI_X3.4-1968";
  }
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || *codeset == '\0') return "ANSI_X3.4-1968";
  if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0) return kUtf8;
  return codeset;
}

}  // namespace

// An empty variable counts as unset, so an empty LC_ALL lets LANG decide.
std::string environment_locale(const std::function<const char*(const char*)>& getenv) {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool names_utf8(std::string_view locale_name) {
  // language[_territory][.codeset][@modifier]; the codeset's case and
  // dashes vary.
  const std::string_view name = locale_name.substr(0, locale_name.find('@'));
  // "de_DE.UTF-8@euro" has lost its modifier by now; the rest yields "utf8".
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string codeset;
  for (const char c : name.substr(dot + 1)) {
    if (c != '-') codeset += base::ascii_lower(c);
  }
  return codeset == "utf8";
}

const std::string& locale_codeset() {
  // Decided at the first call; later changes to the environment are not seen.
  static const std::string codeset = decide();
  return codeset;
}

bool locale_is_utf8() { return locale_codeset() == kUtf8; }

}  // namespace host
