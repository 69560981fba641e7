// The cleaning of a description file's lines into one line of the listing:
// lines trimmed of blanks, graphic characters (codes 169 to 255) dropped or
// turned into one blank before an ordinary character, lines joined by one
// blank, collecting stopped once more than 999 characters are held, and
// every run of blanks shrunk to one. Pure: no file is touched.
#pragma once

#include <string_view>

#include "base/text.h"

namespace listing {

inline constexpr std::size_t kCollectLimit = 999;

// Collects the lines one at a time, so that the reader stops reading as soon
// as the limit is passed. The collected text never holds more than 1,001
// characters.
class DescriptionCollector {
 public:
  // Adds one line (without its line end). Does nothing once full().
  void add_line(std::string_view line);
  // True once the collected text has passed the limit: no further line counts.
  bool full() const { return full_; }
  const base::Text& collected() const { return collected_; }
  // The collected text with each run of blanks shrunk to one blank.
  base::Text description() const;

 private:
  // Adds what the rules make of a run of the line's characters; false once
  // the text is full.
  bool append(std::string_view piece);
  base::Text collected_;
  bool full_ = false;
};

bool is_graphic(unsigned char c);

}  // namespace listing
