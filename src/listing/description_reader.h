// The description reader: "file_id.diz" in the current directory becomes the
// archive's listing line in the listing file (file number 3), and is then
// closed and deleted so that the next archive starts without one.
#pragma once

#include <string_view>

#include "listing/run_state.h"

namespace listing {

// 16 bytes: a blank, then "Sin descripción" with its ó as the byte 0xA2.
inline constexpr char kNoDescriptionText[] = " Sin descripci\xA2n";

// ReadDescription. Appends exactly one line unless the run ends inside.
void read_description(Services& s, std::string_view archive_name);

}  // namespace listing
