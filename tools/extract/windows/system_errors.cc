/*
 * Folds Windows error codes into errno values, so that strerror can word them and is_host_fault
 * can sort them, and hands name conversion to the host's wide-text functions.
 */
#include "windows/system_errors.h"

#include <cerrno>

#include "host/windows/wide_text.h"

namespace extract::windows {

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    // A file held open by another program counts as access denied, which is_host_fault takes as
    // the host's refusal.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_HANDLE:
      return EINVAL;
    // EIO is among is_host_fault's values, so a code not listed above is blamed on the host, not
    // on the archive.
    default:
      // Read and write faults, a device not ready, a lost network drive.
      return EIO;
  }
}

int set_errno_from_last_error() {
  // Call this straight after the failing call: another Windows call in between may replace the
  // code.
  errno = errno_of(GetLastError());
  return errno;
}

std::wstring wide(std::string_view utf8) { return host::windows::to_wide(utf8); }

std::string narrow(std::wstring_view wide_text) { return host::windows::to_utf8(wide_text); }

}  // namespace extract::windows
