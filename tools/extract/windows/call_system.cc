// The Windows pieces of a call: the process set up at its start, and the
// archive opened through CreateFileW under its wide name.
#include "call_system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "call.h"
#include "windows/system_errors.h"

namespace extract {

void set_up_process() {
  // A fault or a missing medium ends the program with its status, never a
  // dialog box waiting for the sysop (the programs started inherit this).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // Member times are never used: the zone stays fixed, as on Linux.
  ::_putenv("TZ=UTC0");
  ::_tzset();
}

int open_archive(const std::string& path, struct stat& st, int& err) {
  const std::wstring name = windows::wide(path);
  // Shared for everything, so that an upload still being written or a
  // reader started on the same archive is never refused.
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    err = windows::errno_of(GetLastError());
    // A folder is refused as access denied: it is no regular file.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) err = EINVAL;
    return -1;
  }
  // A device (NUL, CON, a COM port) or a pipe under the name is no archive.
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileSizeEx(file, &size) == 0) {
    CloseHandle(file);
    err = EINVAL;
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    err = EMFILE;
    return -1;
  }
  st = {};
  st.st_mode = S_IFREG;
  st.st_size = size.QuadPart;
  err = 0;
  return fd;
}

}  // namespace extract
