#include "listing/description_cleaner.h"

#include <algorithm>

namespace listing {

bool is_graphic(unsigned char c) { return c >= 169; }

namespace {

bool graphic_at(std::string_view text, std::size_t i) { return is_graphic(static_cast<unsigned char>(text[i])); }

}  // namespace

bool DescriptionCollector::append(std::string_view piece) {
  // Taken character by character, the rules drop the collected text's
  // leading blanks before each character is added. Such blanks are only
  // ever the single blank that an empty collected text becomes; on an empty
  // text, then, the blanks that start a piece go too, all but a last one.
  if (!collected_.empty() && collected_.front() == ' ') collected_.clear();
  if (collected_.empty() && !piece.empty()) {
    const std::size_t first = piece.find_first_not_of(' ');
    piece.remove_prefix(first == std::string_view::npos ? piece.size() - 1 : first);
  }
  // The text is full once it has passed the limit, counted after each
  // character, and after an empty piece too: a line's closing blank may
  // have taken it past already.
  const std::size_t room = collected_.size() > kCollectLimit ? 0 : kCollectLimit + 1 - collected_.size();
  if (piece.size() < room) {
    collected_.append(piece);
    return true;
  }
  collected_.append(piece.substr(0, std::max<std::size_t>(room, 1)));
  full_ = true;
  return false;
}

bool DescriptionCollector::settle(bool ordinary_follows) {
  // A graphic character is one blank when the character after it in the
  // trimmed line is an ordinary one (a waiting blank is), else nothing.
  if (graphic_waiting_) {
    graphic_waiting_ = false;
    if ((blanks_waiting_ > 0 || ordinary_follows) && !append(" ")) return false;
  }
  if (blanks_waiting_ > 0) {
    // More blanks than the text has room for count no further.
    const std::size_t blanks = std::min(blanks_waiting_, kCollectLimit + 2);
    blanks_waiting_ = 0;
    if (!append(base::Text(blanks, ' '))) return false;
  }
  return true;
}

void DescriptionCollector::add_piece(std::string_view piece) {
  if (full_) return;
  std::size_t i = 0;
  if (at_line_start_) {
    // The line's leading blanks never count.
    i = std::min(piece.find_first_not_of(' '), piece.size());
    if (i == piece.size()) return;
    at_line_start_ = false;
    // The previous line's closing blank may have taken the text past the
    // limit: the line's first character, whatever it becomes, then ends
    // the collecting.
    if (collected_.size() > kCollectLimit) {
      if (!graphic_at(piece, i)) collected_.push_back(piece[i]);
      full_ = true;
      return;
    }
  }
  while (i < piece.size()) {
    if (piece[i] == ' ') {
      // Blanks wait: they may be the line's trailing ones, which never count.
      const std::size_t end = std::min(piece.find_first_not_of(' ', i), piece.size());
      blanks_waiting_ += end - i;
      i = end;
    } else if (graphic_at(piece, i)) {
      if (!settle(false)) return;
      graphic_waiting_ = true;
      ++i;
    } else {
      // Ordinary characters other than blanks go in as they are.
      std::size_t end = i;
      while (end < piece.size() && piece[end] != ' ' && !graphic_at(piece, end)) ++end;
      if (!settle(true) || !append(piece.substr(i, end - i))) return;
      i = end;
    }
  }
}

void DescriptionCollector::end_line() {
  // What waits at the end of the line was its trailing blanks, or a graphic
  // character that was its last.
  blanks_waiting_ = 0;
  graphic_waiting_ = false;
  at_line_start_ = true;
  if (full_) return;
  while (!collected_.empty() && collected_.back() == ' ') collected_.pop_back();
  collected_.push_back(' ');
}

base::Text DescriptionCollector::description() const {
  base::Text out(collected_.size(), ' ');
  std::size_t kept = 0;
  for (std::size_t i = 0; i < collected_.size(); ++i) {
    if (collected_[i] == ' ' && i + 1 < collected_.size() && collected_[i + 1] == ' ') continue;
    out[kept++] = collected_[i];
  }
  out.resize(kept);
  return out;
}

}  // namespace listing
