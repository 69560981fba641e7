// The reply rules: how a typed line becomes the reply value, or is refused
// (the console then answers "Redo from start" and asks again).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Blanks, TAB and LF are skipped at the start; a value opened by a quotation
// mark runs to the next one or the end of the line, exactly as typed; any
// other value runs to the first comma or the end, trailing blanks (0x20)
// dropped. Only blanks, TAB and LF may follow; anything else refuses the
// line (nullopt), so an unquoted comma refuses it.
std::optional<std::string> reply_value(std::string_view line);

}  // namespace base
