// Whole files for tests: their bytes put and got exactly, whether a name
// exists, what a directory holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace support {

// Throws when the file cannot be written.
void write_file(const std::string& path, std::string_view bytes);
// The same, then the mode set (chmod).
void write_file(const std::string& path, std::string_view bytes, int mode);
// Every byte of the file; empty when it cannot be read.
std::string read_file(const std::string& path);
// lstat: a dangling link exists too.
bool exists(const std::string& path);
// The names in a directory, sorted, without . and ..
std::vector<std::string> list_dir(const std::string& path);
std::string current_directory();

}  // namespace support
