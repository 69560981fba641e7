// The libraries of scripts/windows/deps.sh, linked static into a Windows
// program: libarchive reads the members of zips packed with deflate and
// with bzip2 (made by Debian's zip at build time) and hands back their
// bytes, checked by its CRC.
#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <string>

#ifndef ROTULIX_WINDOWS_FIXTURES
#error "ROTULIX_WINDOWS_FIXTURES must name the directory of the zips"
#endif

namespace {

// 40 like lines: enough for zip to compress the member, not store it.
std::string description() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Juego de naves para dos jugadores\r\n";
  return text;
}

// The file_id.diz member of the zip, or what went wrong.
std::string read_member(const std::string& zip) {
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  std::string out;
  if (archive_read_open_filename(a, zip.c_str(), 10240) != ARCHIVE_OK) {
    out = std::string("open: ") + archive_error_string(a);
  } else {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
      if (std::string(archive_entry_pathname(entry)) != "file_id.diz") continue;
      char buffer[4096];
      for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  archive_read_free(a);
  return out;
}

TEST(WindowsLibraries, LibarchiveReadsDeflateAndBzip2Zips) {
  for (const char* name : {"deflate.zip", "bzip2.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_member(std::string(ROTULIX_WINDOWS_FIXTURES) + "/" + name), description());
  }
}

}  // namespace
