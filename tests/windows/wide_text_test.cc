// Names between UTF-8 and Windows' wide calls: UTF-8 as it is, and the bytes
// that cmd.exe writes in the ANSI code page when it has no console.
#include "host/windows/wide_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using host::windows::to_utf8;
using host::windows::to_wide;

TEST(WideText, Utf8NamesGoBothWaysUnchanged) {
  for (const std::string name : {"FILE_ID.DIZ", "m\xC3\xBAsica.zip", "\xE6\x97\xA5\xE6\x9C\xAC.rar", "Canon & Cia.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(to_utf8(to_wide(name)), name);
  }
  EXPECT_EQ(to_wide("m\xC3\xBAsica"), std::wstring(L"m\u00FAsica"));
}

TEST(WideText, BytesThatAreNotUtf8AreReadInTheAnsiCodePage) {
  // What cmd.exe writes for a name when it cannot write UTF-8: the name's
  // bytes in the system's ANSI code page, read back as that same name.
  const std::wstring name = L"m\u00FAsica.zip";
  const int size = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), ansi.data(), size, nullptr, nullptr);
  ASSERT_NE(ansi, to_utf8(name)) << "the ANSI code page here is UTF-8: nothing to tell apart";
  EXPECT_EQ(to_wide(ansi), name);
}

}  // namespace
