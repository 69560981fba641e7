// Whether the operator's locale speaks UTF-8: then the display shows code
// page 437 bytes as their characters, typed characters come back as bytes,
// and a typed directory name may be tried in UTF-8.
#pragma once

namespace host {

bool locale_is_utf8();

}  // namespace host
