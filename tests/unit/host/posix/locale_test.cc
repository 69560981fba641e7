/*
 * Checks how the locale's name is chosen from environment variables, through a lookup passed in as
 * a function, and whether such a name says UTF-8.
 */
#include "host/posix/locale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(Locale, NamesThatSayUtf8) {
  const struct {
    std::string_view name;
    bool utf8;
  } kCases[] = {
      {"en_US.UTF-8", true},      {"C.UTF-8", true},         {"es_ES.utf8", true},
      {"de_DE.UTF8@euro", true},  {"xx_YY.Utf-8", true},     {"C", false},
      {"POSIX", false},           {"", false},               {"en_US", false},
      {"de_DE.ISO-8859-1", false}, {"ru_RU.KOI8-R", false},  {"en_US.UTF-16", false},
      {"UTF-8", false},           {"fr_FR@euro.UTF-8", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(host::names_utf8(c.name), c.utf8);
  }
}

// An empty value counts as unset: with LC_ALL empty, LC_CTYPE decides before LANG.
TEST(Locale, EnvironmentNameByPrecedence) {
  const struct {
    std::map<std::string, std::string> env;
    std::string want;
  } kCases[] = {
      {{{"LC_ALL", "C"}, {"LC_CTYPE", "a.UTF-8"}, {"LANG", "b.UTF-8"}}, "C"},
      {{{"LC_ALL", ""}, {"LC_CTYPE", "a.UTF-8"}, {"LANG", "C"}}, "a.UTF-8"},
      {{{"LC_CTYPE", ""}, {"LANG", "xx_YY.UTF-8"}}, "xx_YY.UTF-8"},
      {{{"LC_MESSAGES", "a.UTF-8"}}, ""},
      {{}, ""},
  };
  for (const auto& c : kCases) {
    const std::string got = host::environment_locale([&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
