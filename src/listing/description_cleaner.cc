#include "listing/description_cleaner.h"

namespace listing {

bool is_graphic(unsigned char c) { return c >= 169; }

void DescriptionCollector::append(std::string_view piece) {
  // The leading blanks can only be the single blank that an empty collected
  // text becomes; checking the first byte keeps this step constant-time.
  if (!collected_.empty() && collected_.front() == ' ') collected_ = base::trim_leading(collected_);
  // In place: the collected text never comes near the longest text.
  collected_.append(piece);
}

void DescriptionCollector::add_line(std::string_view line) {
  if (full_) return;
  const base::Text trimmed = base::trim_trailing(base::trim_leading(line));
  const std::size_t length = base::text_length(trimmed);
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(trimmed[i]);
    std::string_view piece;
    if (!is_graphic(c)) {
      piece = std::string_view(trimmed).substr(i, 1);
    } else if (i + 1 < length && !is_graphic(static_cast<unsigned char>(trimmed[i + 1]))) {
      piece = " ";
    }
    append(piece);
    if (base::text_length(collected_) > kCollectLimit) {
      full_ = true;
      return;
    }
  }
  while (!collected_.empty() && collected_.back() == ' ') collected_.pop_back();
  collected_.push_back(' ');
}

base::Text DescriptionCollector::description() const {
  base::Text out;
  out.reserve(collected_.size());
  for (std::size_t i = 0; i < collected_.size(); ++i) {
    if (collected_[i] == ' ' && i + 1 < collected_.size() && collected_[i + 1] == ' ') continue;
    out.push_back(collected_[i]);
  }
  return out;
}

base::Text clean_description(std::span<const base::Text> lines) {
  DescriptionCollector collector;
  for (const base::Text& line : lines) {
    if (collector.full()) break;
    collector.add_line(line);
  }
  return collector.description();
}

}  // namespace listing
