/*
 * Mounts a size-limited tmpfs and remembers whether that worked, so the destructor detaches only a
 * mount made here.
 */
#include "support/small_tmpfs.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace support {

SmallTmpfs::SmallTmpfs(const std::string& dir, std::size_t bytes, bool read_only) : dir_(dir) {
  ::mkdir(dir.c_str(), 0755);
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0;
  if (!mounted_) error_ = std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
  // MNT_DETACH lets the unmount go ahead while files are still open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace support
