// The file system port on Windows: wide calls on UTF-8 names, drive letters
// and '\' taken as they come. A handle of the port stands for a Windows
// handle in a table of the open files. Opening for appending takes a write
// lock on the whole file (LockFileEx), so that a second run is refused as
// on Linux; look-ups are case-blind by the file system's own nature.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/system_ports.h"

namespace host::windows {

class WindowsFileSystem final : public base::FileSystem {
 public:
  WindowsFileSystem() = default;
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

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
  bool names_are_utf8() override { return true; }
  // Drive letters kept, both separators written as '\'; a full
  // name of at most MAX_PATH characters with its NUL.
  base::NameRules name_rules() override { return {true, '\\', 259}; }

 private:
  struct Open {
    void* handle;   // HANDLE
    bool append;    // every write lands at the end
  };
  base::Failure open_appending(const std::string& path, unsigned long disposition, base::Handle& out);
  base::Handle keep(Open open);
  const Open* find(base::Handle h) const;

  std::map<base::Handle, Open> open_;
  base::Handle next_ = 3;  // never 0-2, the standard streams' numbers
};

}  // namespace host::windows
