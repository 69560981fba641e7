// The operator's locale, as far as the terminal's characters go: decided
// once, from LC_ALL, LC_CTYPE and LANG. A locale that is not installed here
// (setlocale refuses it) still counts as UTF-8 when its name says so, as the
// terminal the operator set it for speaks UTF-8 all the same; any other
// such locale is the C locale.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {

// The locale's character set by its iconv name: "UTF-8", or the locale's
// own ("ANSI_X3.4-1968" for the C locale, "ISO-8859-1", ...).
const std::string& locale_codeset();
bool locale_is_utf8();

// The locale name the environment gives character handling: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty; "" when none is.
std::string environment_locale(const std::function<const char*(const char*)>& getenv);

// Whether a locale name says UTF-8 ("en_US.UTF-8", "C.utf8", "de_DE.UTF8@euro").
bool names_utf8(std::string_view locale_name);

}  // namespace host
