// The member written on Windows: into a temporary file of the current
// directory, created exclusively and written whole, then renamed into place
// with MoveFileExW, which never replaces anything: a name that appeared
// meanwhile is removed as stale and the rename tried again, a few times. A
// folder under the name is never replaced either (remove_stale refuses it).
#include "output_file.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "stale_files.h"
#include "windows/file_reads.h"
#include "windows/system_errors.h"

namespace extract {

namespace {

constexpr int kRenameAttempts = 3;
constexpr int kCreateAttempts = 16;

// ".rotulix-NAME.PID-N": never a name an archive member is asked for, and
// unique between the extractors that run at once.
std::wstring temp_name(const std::string& name, int attempt) {
  static unsigned serial = 0;
  const std::string text = ".rotulix-" + name.substr(0, 40) + "." + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(serial++) + "-" + std::to_string(attempt);
  return windows::wide(text);
}

// The temporary file, created new (never an existing file or link), or
// INVALID_HANDLE_VALUE with errno set.
HANDLE create_temp(const std::string& name, std::wstring& path) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    path = temp_name(name, attempt);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  windows::set_errno_from_last_error();
  return INVALID_HANDLE_VALUE;
}

bool write_named(const std::string& name, std::string_view bytes, std::string& error) {
  std::wstring temp;
  const HANDLE file = create_temp(name, temp);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot create a file here: " + std::string(std::strerror(errno));
    return false;
  }
  bool ok = windows::write_all_at(file, 0, bytes.data(), bytes.size());
  int err = errno;
  if (CloseHandle(file) == 0 && ok) {
    ok = false;
    err = windows::set_errno_from_last_error();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    errno = err;
    error = "cannot write " + name + ": " + std::strerror(err);
    return false;
  }
  const std::wstring target = windows::wide(name);
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    if (MoveFileExW(temp.c_str(), target.c_str(), 0) != 0) return true;
    const DWORD why = GetLastError();
    if (why != ERROR_ALREADY_EXISTS && why != ERROR_FILE_EXISTS) {
      err = windows::errno_of(why);
      DeleteFileW(temp.c_str());
      errno = err;
      error = "cannot write " + name + ": " + std::strerror(err);
      return false;
    }
    if (!remove_stale(name, error)) {
      err = errno;
      DeleteFileW(temp.c_str());
      errno = err;
      return false;
    }
  }
  DeleteFileW(temp.c_str());
  errno = EEXIST;
  error = "cannot write " + name + ": another file keeps taking its name";
  return false;
}

}  // namespace

// On Windows a file the sysop keeps (read-only, or held open by another
// program), a folder in the way and a directory one may not write in are
// the host's refusals too: the archive is not at fault.
bool is_host_fault(int err) { return err == ENOSPC || err == EROFS || err == EIO || err == EACCES || err == EISDIR; }

bool write_member(const std::string& name, std::string_view bytes, std::string& error, int* failed_errno) {
  errno = 0;
  const bool ok = write_named(name, bytes, error);
  if (failed_errno != nullptr) *failed_errno = ok ? 0 : errno;
  return ok;
}

}  // namespace extract
