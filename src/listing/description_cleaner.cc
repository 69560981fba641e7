#include "listing/description_cleaner.h"

#include <algorithm>

namespace listing {

bool is_graphic(unsigned char c) { return c >= 169; }

namespace {

bool graphic_at(std::string_view text, std::size_t i) { return is_graphic(static_cast<unsigned char>(text[i])); }

std::string_view without_blanks_around(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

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

void DescriptionCollector::add_line(std::string_view line) {
  if (full_) return;
  const std::string_view trimmed = without_blanks_around(line);
  for (std::size_t i = 0; i < trimmed.size();) {
    std::size_t end = i;
    while (end < trimmed.size() && !graphic_at(trimmed, end)) ++end;
    std::string_view piece;
    if (end > i) {
      piece = trimmed.substr(i, end - i);  // ordinary characters, as they are
      i = end;
    } else {
      // A graphic character: one blank before an ordinary one, else nothing.
      if (i + 1 < trimmed.size() && !graphic_at(trimmed, i + 1)) piece = " ";
      ++i;
    }
    if (!append(piece)) return;
  }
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
