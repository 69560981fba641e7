// The files in the current directory that a case-blind reader would take
// for a name: every one whose name equals it ignoring the case of A-Z. The
// dispatch relies on finding none of them when an archive holds no such
// member, so a stale one, or a link under such a name, is removed first.
#pragma once

#include <string>

namespace extract {

// Removes every file of that name in any letter case; a link is removed,
// never followed. Returns false with a reason when one cannot be removed,
// or when a directory holds the name exactly (nothing could be written).
bool remove_stale(const std::string& name, std::string& error);

}  // namespace extract
