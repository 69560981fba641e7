/*
 * Takes a table of file names through type_tag and the tags it should give through find_extractor,
 * so that both halves of choosing an extractor are checked row by row. A tag is at most three
 * characters, lower-cased for ASCII letters.
 */
#include "listing/archive_dispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace listing {
namespace {

TEST(ArchiveDispatch, TypeTagIsAfterTheLastDotWhenThatNamesAnExtractorElseTheFirst) {
  // A.B.TXT shows the fallback: txt after the last dot names no extractor, so the three characters
  // after the first dot count, b.t, which name none either.
  const struct {
    std::string name;
    std::string tag;
    const char* prefix;  // nullptr: passed over
  } kCases[] = {
      {"GAME.ZIP", "zip", "pkunzip "},
      {"Game.Rar", "rar", "unrar x "},
      {"TOOLS.ARJ", "arj", "arj e "},
      {"GAME.ZIPX", "zip", "pkunzip "},
      {"PACK.ZIP.OLD", "zip", "pkunzip "},
      {"A.B.ZIP", "zip", "pkunzip "},
      {"juego.v2.zip", "zip", "pkunzip "},
      {"pack.part1.rar", "rar", "unrar x "},
      {"a.b.c.ARJ", "arj", "arj e "},
      {"A.B.ZIPX", "zip", "pkunzip "},
      {"A.B.TXT", "b.t", nullptr},     // no extractor after the last dot: the first dot's
      {"A.ZIP.TXT", "zip", "pkunzip "},
      {"A.RAR.ZIP", "zip", "pkunzip "},  // the last dot wins when both name one
      {"GAME.ZI", "zi", nullptr},
      {"GAME.", "", nullptr},
      {"README", "rea", nullptr},
      {"ZIPCODES", "zip", "pkunzip "},
      {".ARJ", "arj", "arj e "},
      {"", "", nullptr},
      {"AB", "ab", nullptr},
      {"X.\x8E" "RJ", "\x8E" "rj", nullptr},  // an accented capital is not lower-cased
      {"x.Zip;rm", "zip", "pkunzip "},
      {" .zip", "zip", "pkunzip "},
      {"a.zi p", "zi ", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(type_tag(c.name), c.tag);
    // The lookup gets the expected tag, not type_tag's answer, so a wrong tag does not fail both
    // checks.
    const auto row = find_extractor(c.tag);
    if (c.prefix == nullptr) {
      EXPECT_FALSE(row.has_value());
    } else {
      ASSERT_TRUE(row.has_value());
      EXPECT_EQ(row->prefix, c.prefix);
    }
  }
}

}  // namespace
}  // namespace listing
