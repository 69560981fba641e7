/*
 * Asks for the name again with a larger buffer until it fits.
 */
#include "windows/final_name.h"

namespace extract::windows {

std::wstring final_name_of(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // Here n counts the terminating null, unlike on success: 300 gives a buffer of 301.
    path.resize(n + 1);
  }
}

}  // namespace extract::windows
