// What a plain file name is on Windows, beyond the portable rule of
// is_plain_name: a member is written into the current directory under the
// name asked for, so '\' (a separator here), ':' (a drive or a stream of
// another file), a trailing dot or blank (which Windows drops, so another
// name would be written) and the names of devices (CON, NUL, COM1,
// LPT1, in any case and with any extension) would reach outside it.
#pragma once

#include <string_view>

namespace extract::windows {

bool is_plain_name_here(std::string_view name);

}  // namespace extract::windows
