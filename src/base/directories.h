// What the file module does to directories: deleting one plain file
// (DeleteFile) and changing the current directory (ChangeDirectory). Names
// are looked up as given first, then ignoring the case of A-Z.
#pragma once

#include <string_view>

#include "base/errors.h"
#include "base/file_table.h"
#include "base/system_ports.h"

namespace base {

class Directories {
 public:
  // files: to refuse deleting a file that is open (55).
  Directories(FileSystem& file_system, const FileTable& files) : fs_(file_system), files_(files) {}

  void delete_file(std::string_view name);       // DeleteFile
  // DeleteFile giving back the code it would raise, 0 once the file is
  // gone: for a caller to which a failure is an ordinary answer.
  ErrorCode try_delete_file(std::string_view name);
  void change_directory(std::string_view name);  // ChangeDirectory

 private:
  FileSystem& fs_;
  const FileTable& files_;
};

}  // namespace base
