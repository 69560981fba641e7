// A fresh temporary directory that is made current for the test's life and
// removed afterwards, with helpers to put and get files' bytes.
#pragma once

#include <string>

#include "support/tool_run.h"  // exists()

namespace support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previous_;
};

void put_file(const std::string& path, const std::string& bytes);
std::string file_bytes(const std::string& path);
std::string current_directory();

}  // namespace support
