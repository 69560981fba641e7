// The patterns that make a packaged reader pick one member by its stored
// name. Pure text: the readers' builds for every host match names by the
// same rules, so every host's hand-off passes the same words.
#pragma once

#include <string>
#include <vector>

namespace extract {

// A member name as an unzip pattern matching exactly that name: a backslash
// before each of \ [ ] * ? and before a leading dash, which unzip would
// otherwise take for an option; "?" for each byte above 0x7F, which unzip
// converts before matching (the check of what comes back makes a pattern
// that catches two members fail instead of mixing them).
std::string unzip_literal(const std::string& name);

// The switches that make 7zz pick the member of this stored name: taken
// literally when it is ASCII, else as a pattern with "?" for each character
// beyond ASCII (a byte, or a UTF-8 sequence when `utf8`), which 7zz matches
// after its own conversion of the name.
std::vector<std::string> seven_zip_selection(const std::string& name, bool utf8);

}  // namespace extract
