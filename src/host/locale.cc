/*
 * Takes the answer from the C library's codeset once the environment's locale is set, and from the
 * spelling of the locale's name when setting it fails.
 */
#include "host/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"

namespace host {
namespace {

bool decide() {
  // Until this succeeds the process is in the C locale, whose codeset nl_langinfo would report.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return names_utf8(environment_locale([](const char* name) { return std::getenv(name); }));
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::string environment_locale(const std::function<const char*(const char*)>& getenv) {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(var);
    // Set but empty counts as unset, so the next variable decides.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool names_utf8(std::string_view locale_name) {
  // language[_territory][.codeset][@modifier]; the codeset's case and
  // dashes vary.
  const std::string_view name = locale_name.substr(0, locale_name.find('@'));
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string codeset;
  // "de_DE.UTF-8@euro" arrives here as "UTF-8" and becomes "utf8".
  for (const char c : name.substr(dot + 1)) {
    if (c != '-') codeset += base::ascii_lower(c);
  }
  return codeset == "utf8";
}

bool locale_is_utf8() {
  // Decided at the first call; later changes to the environment go unseen.
  static const bool utf8 = decide();
  return utf8;
}

}  // namespace host
