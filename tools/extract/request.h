// What one call of the extractor asks for: which of the three names it was
// started under, the archive, and the member names wanted. Arguments are taken
// by position, so an archive whose name begins with a dash is still the archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats.h"

namespace extract {

struct Request {
  Tool tool = Tool::kPkunzip;
  std::string program;  // the name we answer to, for messages
  std::string archive;
  std::vector<std::string> names;
};

// Parses argv (argv[0] included). Returns false and sets `error` to a short
// usage text when the call does not have one of the three forms.
bool parse_request(const std::vector<std::string>& args, Request& out, std::string& error);

// A wanted name must be one plain file name: it is written into the current
// directory as given, so a separator, "." or ".." would reach outside it.
bool is_plain_name(std::string_view name);

}  // namespace extract
