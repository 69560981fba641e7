#include "host/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ascii.h"

namespace host {
namespace {

// The character set the environment names, for a locale that is not
// installed on this machine (setlocale then refuses it).
bool environment_names_utf8() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value == nullptr || *value == '\0') continue;
    std::string lowered;
    for (const char* p = value; *p != '\0'; ++p) {
      if (*p != '-') lowered += base::ascii_lower(*p);
    }
    return lowered.find(".utf8") != std::string::npos;
  }
  return false;
}

bool decide() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return environment_names_utf8();
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

bool locale_is_utf8() {
  static const bool utf8 = decide();
  return utf8;
}

}  // namespace host
