// A tmpfs of a given size mounted on a fresh directory (read-only when
// asked), unmounted at the end: a disk that fills up, or refuses writes, for
// the tests that need the real kernel's answer. Mounting needs root; a test
// skips when mounted() is false, naming error().
#pragma once

#include <cstddef>
#include <string>

namespace support {

class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& dir, std::size_t bytes, bool read_only = false);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace support
