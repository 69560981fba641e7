// The stale files on Windows, whose file systems look names up ignoring
// case by their nature (under Wine too): the one name stands for every
// spelling of it, and removing it removes the one file there is.
#include "stale_removal.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "windows/system_errors.h"

namespace extract {

bool remove_stale_file(const std::string& found, const std::string& name, std::string& error) {
  const std::wstring path = windows::wide(found);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return true;
    errno = windows::errno_of(why);
    error = "cannot look at the old " + found + ": " + std::strerror(errno);
    return false;
  }
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && !link) {
    // A folder under the name, in whatever case, leaves nowhere to write.
    error = "a directory named " + name + " is in the way";
    errno = EISDIR;
    return false;
  }
  if (!link && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // The sysop's own protection of the file: kept, and nothing written.
    error = "cannot remove the old " + found + ": it is read-only";
    errno = EACCES;
    return false;
  }
  // A link (a symbolic link or a junction) is removed, never followed.
  const BOOL removed = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  if (removed == 0 && GetLastError() != ERROR_FILE_NOT_FOUND) {
    windows::set_errno_from_last_error();
    error = "cannot remove the old " + found + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool remove_every_spelling(const std::string& name, std::string& error) { return remove_stale_file(name, name, error); }

}  // namespace extract
