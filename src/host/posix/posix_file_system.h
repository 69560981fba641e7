// The file system of a POSIX host, for the base layer's FileSystem port.
// Files are opened close-on-exec, never as controlling terminals, and
// without blocking on a FIFO; only regular files are opened, and a symbolic
// link in a file's own place only as base::Links allows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/system_ports.h"
#include "host/posix/directory_index.h"

namespace host {

// Who may change the current directory while the file system is in use.
// The program entry knows that only its own change_directory does, so the
// name is asked of the kernel once and again only after a change; tests
// that change it themselves leave the default, and the kernel is asked
// every time.
enum class DirectoryChanges { kByAnyone, kOnlyHere };

// The current directory's absolute name, asked of the kernel, read into
// `buffer`, which is kept by the caller and grown as the name needs.
base::Failure read_current_directory(std::vector<char>& buffer, std::string& out);

// The trusted links (base::Links::kTrusted) are the symbolic links that the
// running user owns, in every directory, as the kernel's protected_symlinks
// trusts them in sticky ones.
class PosixFileSystem : public base::FileSystem {
 public:
  explicit PosixFileSystem(DirectoryChanges changes = DirectoryChanges::kByAnyone) : changes_(changes) {}

  base::Failure current_directory(std::string& out) override;
  base::Failure change_directory(const std::string& path) override;
  base::Failure status(const std::string& path, base::FileStatus& out) override;
  base::Failure names_like(const std::string& directory, const std::string& name,
                           std::vector<std::string>& matches) override;
  base::Failure open_read(const std::string& path, base::Links links, base::Handle& out) override;
  base::Failure open_append(const std::string& path, base::Handle& out) override;
  base::Failure create_file(const std::string& path, base::Handle& out) override;
  base::Failure read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) override;
  base::Failure write(base::Handle h, const char* buffer, std::size_t size) override;
  base::Failure size(base::Handle h, std::uint64_t& out) override;
  base::Failure seek(base::Handle h, std::uint64_t position) override;
  base::Failure truncate(base::Handle h, std::uint64_t size) override;
  base::Failure close(base::Handle h) override;
  base::Failure remove_file(const std::string& path) override;
  bool names_are_utf8() override;
  // No drives, '/' between parts, and the kernel's path limit (PATH_MAX):
  // a full name of up to 4,096 bytes.
  base::NameRules name_rules() override { return {false, '/', 4096}; }

 private:
  const DirectoryChanges changes_;
  DirectoryIndex current_;  // the current directory's names, kept up to date
  std::vector<char> directory_name_;  // for read_current_directory
  // With kOnlyHere, the name last read, until change_directory succeeds.
  std::optional<std::string> known_directory_;
};

}  // namespace host
