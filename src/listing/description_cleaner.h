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

// Collects the lines one at a time, each whole or piece by piece, so that the
// reader stops reading as soon as the limit is passed, whatever the length
// of a line. The collected text never holds more than 1,001 characters.
class DescriptionCollector {
 public:
  // Adds one line (without its line end) in pieces: add_piece for each, in
  // order, then end_line; a whole line is one piece. What a piece ends with
  // that the next one decides (blanks that may be the line's trailing ones,
  // a graphic character) waits. Does nothing once full().
  void add_piece(std::string_view piece);
  void end_line();
  // True once the collected text has passed the limit: no further line counts.
  bool full() const { return full_; }
  const base::Text& collected() const { return collected_; }
  // The collected text with each run of blanks shrunk to one blank.
  base::Text description() const;

 private:
  // Adds what the rules make of a run of the line's characters; false once
  // the text is full.
  bool append(std::string_view piece);
  // Appends the blanks and the graphic character that wait, as the
  // character that follows them decides; false once the text is full.
  bool settle(bool ordinary_follows);
  base::Text collected_;
  bool full_ = false;
  // Within the line being added: its leading blanks are still being
  // skipped; blanks and a graphic character wait for what follows.
  bool at_line_start_ = true;
  std::size_t blanks_waiting_ = 0;
  bool graphic_waiting_ = false;
};

bool is_graphic(unsigned char c);

}  // namespace listing
