// Scratch directories for tests: a fresh directory under $TMPDIR (else
// /tmp) that is removed with everything in it when it goes, modes given
// back first so that read-only fixtures go too; links are removed, never
// followed. A CurrentDirectory is a directory made current for a scope; a
// TempDir is a scratch directory that is also the current directory for
// its life.
#pragma once

#include <string>

namespace support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& dir);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string previous_;
};

class TempDir {
 public:
  TempDir() = default;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_ / name; }

 private:
  ScratchDir dir_;
  CurrentDirectory in_{dir_.path()};
};

// Removes path and, for a directory, all below it, as ScratchDir does.
void remove_tree(const std::string& path);

}  // namespace support
