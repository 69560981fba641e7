// The full name of an open file, as GetFinalPathNameByHandleW gives it
// (its DOS name, normalized, "\\?\" before it): how an open copy is named
// to be removed, and how an archive is named to a packaged reader.
#pragma once

#include <windows.h>

#include <string>

namespace extract::windows {

// Empty when the system gives none.
std::wstring final_name_of(HANDLE file);

}  // namespace extract::windows
