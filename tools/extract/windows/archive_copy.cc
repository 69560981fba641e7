// The copy of an archive behind a self-extractor's program, on Windows: a
// temporary file (FILE_ATTRIBUTE_TEMPORARY, kept in the cache where it
// can be; sparse where the file system allows, so the holes cost nothing)
// in the user's temporary folder. A packaged reader opens it by its name,
// so once written it is held open for reading only, shared for reading,
// and removed when the view ends.
#include "archive_view.h"

#include <windows.h>
#include <winioctl.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <vector>

#include "read_at.h"
#include "windows/file_reads.h"
#include "windows/final_name.h"
#include "windows/system_errors.h"

namespace extract {

bool ArchiveView::make_copy(int fd, std::uint64_t offset, std::uint64_t end, const std::vector<ByteRange>& holes,
                            std::string_view tail) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"rtx", 0, path) == 0) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(path);
    return false;
  }
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER size{};
  size.QuadPart = static_cast<LONGLONG>(end - offset + tail.size());
  bool whole = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0;
  copy_ = whole ? ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY) : -1;
  if (copy_ < 0) {
    CloseHandle(file);
    DeleteFileW(path);
    return false;
  }
  whole = copy_kept(fd, offset, end, holes);
  if (whole && !tail.empty()) whole = windows::write_all_at(file, end - offset, tail.data(), tail.size());
  ::_close(copy_);
  copy_ = -1;
  // Held for reading only from now on, so that a reader may open it.
  file = whole ? CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr)
               : INVALID_HANDLE_VALUE;
  if (file != INVALID_HANDLE_VALUE) {
    copy_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (copy_ < 0) CloseHandle(file);
  }
  if (copy_ < 0) {
    DeleteFileW(path);
    return false;
  }
  return true;
}

bool ArchiveView::copy(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t at) {
  const HANDLE into = windows::handle_of(copy_);
  std::vector<char> buf(std::size_t{1} << 16);
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), to - from));
    const long long n = read_some_at(fd, from, buf.data(), want);
    if (n <= 0) return false;
    if (!windows::write_all_at(into, at, buf.data(), static_cast<std::size_t>(n))) return false;
    from += static_cast<std::uint64_t>(n);
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

ArchiveView::~ArchiveView() {
  if (copy_ < 0) return;
  const std::wstring path = windows::final_name_of(windows::handle_of(copy_));
  ::_close(copy_);
  if (!path.empty()) DeleteFileW(path.c_str());
}

}  // namespace extract
