// The archive dispatch: the type tag of an archive name picks its extractor;
// the extractor unpacks "file_id.diz", and the description reader turns it
// into the archive's listing line. Other names are passed over.
#pragma once

#include <optional>
#include <string_view>

#include "base/text.h"
#include "listing/run_state.h"

namespace listing {

struct Extractor {
  std::string_view tag;
  std::string_view prefix;  // ends in exactly one blank
};

// Searched in this order.
inline constexpr Extractor kExtractors[] = {
    {"zip", "pkunzip "},
    {"rar", "unrar x "},
    {"arj", "arj e "},
};

inline constexpr char kExtractSuffix[] = " file_id.diz";

// The three characters after the last dot when they name an extractor's
// tag; otherwise those after the first dot (the first three of a name with
// no dot); as many as there are, A-Z lower-cased.
base::Text type_tag(std::string_view archive_name);

// The row whose tag equals the type tag exactly, if any.
std::optional<Extractor> find_extractor(std::string_view tag);

// DispatchArchive. No trap is armed: a failure of the extractor's command
// line is untrapped.
void dispatch_archive(Services& s, std::string_view archive_name);

}  // namespace listing
