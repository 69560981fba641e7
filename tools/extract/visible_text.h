// Text for the terminal: a message names archives and members, which an
// uploader chose, so each control byte (below 0x20, and 0x7F) is shown as
// "\x" and two lowercase hex digits: "ESC ] 2 ; ... BEL" in a name can then
// never set the terminal's title or move its cursor.
#pragma once

#include <string>
#include <string_view>

namespace extract {

std::string visible(std::string_view text);

}  // namespace extract
