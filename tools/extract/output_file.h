// Writes an extracted member into the current directory under the wanted name,
// as a fresh regular file: a stale file of that name goes first, the bytes go
// to a temporary file created exclusively beside it, which is then renamed
// into place, so no half-written file ever carries the name.
#pragma once

#include <string>
#include <string_view>

namespace extract {

// Removes a file (or link) of that name. Returns false with a reason when a
// directory or something that cannot be removed holds the name.
bool remove_stale(const std::string& name, std::string& error);

// Writes `bytes` as `name`. Returns false with a reason on failure, leaving
// no file of that name and no temporary file behind.
bool write_member(const std::string& name, std::string_view bytes, std::string& error);

}  // namespace extract
