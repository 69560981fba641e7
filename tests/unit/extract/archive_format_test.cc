/*
 * Builds archives and self-extracting programs in memory and checks the format and start offset
 * that find_archive_start gives for each. An archive counts at the first byte or directly after
 * the program's own end, so a signature inside a program or inside another archive must not
 * decide.
 */
#include "archive_format.h"

#include <gtest/gtest.h>

#include "archive_writers/arj_writer.h"
#include "archive_writers/little_endian.h"
#include "archive_writers/rar_writer.h"
#include "archive_writers/zip_writer.h"
#include "support/extract_fixtures.h"

namespace extract {
namespace {

using support::dos_program;

// A Windows program: a DOS stub, then a PE header whose one section ends
// at `end`, past the DOS image.
std::string windows_program(std::size_t end, const std::string& inside) {
  std::string p = dos_program(128, "");
  // Offset 0x3C of a DOS header holds the position of the PE header, here right behind the
  // 128-byte stub.
  p[0x3C] = static_cast<char>(128);
  p += std::string("PE\0\0", 4);
  archive_writers::put16(p, 0x14C);  // machine
  archive_writers::put16(p, 1);      // one section
  p += std::string(12, '\0');
  archive_writers::put16(p, 0);      // no optional header
  archive_writers::put16(p, 0);
  std::string section(40, '\0');
  std::string fields;
  // Size and pointer together must give the end of the program: for 4096, 3584 bytes from 512. An
  // end below 512 would wrap around.
  archive_writers::put32(fields, static_cast<std::uint32_t>(end - 512));  // size of raw data
  archive_writers::put32(fields, 512);                                    // pointer to raw data
  // In a 40-byte section header, the raw data size is at offset 16 and its pointer at 20.
  section.replace(16, 8, fields);
  p += section;
  p += inside;
  // Pads to exactly `end`, so an archive appended by the caller starts there. A longer `inside`
  // would be cut off.
  p.resize(end, '\xCC');
  return p;
}

TEST(ArchiveFormat, TheArchivesOwnSignatureDecidesNeverOneInside) {
  const std::string rar4 = archive_writers::rar4_archive({{"FILE_ID.DIZ", "d"}});
  const std::string rar5 = archive_writers::rar5_archive({{"FILE_ID.DIZ", "d"}});
  const std::string zip = archive_writers::zip_archive({{"FILE_ID.DIZ", "d"}});
  const std::string arj = archive_writers::arj_archive({{"FILE_ID.DIZ", "d"}});
  const struct {
    const char* what;
    std::string bytes;
    ArchiveFormat format;
    // For a self-extractor this is the program's size: dos_program(2048, zip) + rar4 must give
    // 2048, past the inner zip. Unknown formats go with 0.
    std::uint64_t offset;
  } kCases[] = {
      {"RAR 4", rar4, ArchiveFormat::kRar4, 0},
      {"RAR 5", rar5, ArchiveFormat::kRar5, 0},
      {"zip", zip, ArchiveFormat::kZip, 0},
      {"ARJ", arj, ArchiveFormat::kArj, 0},
      {"RAR 1.4", "RE~^" + std::string(20, '\0'), ArchiveFormat::kRar14, 0},
      {"a RAR holding a zip", archive_writers::rar4_archive({{"IN.ZIP", zip}}), ArchiveFormat::kRar4, 0},
      {"a zip holding a RAR", archive_writers::zip_archive({{"IN.RAR", rar4}}), ArchiveFormat::kZip, 0},
      {"a DOS self-extractor whose program holds another archive", dos_program(2048, zip) + rar4,
       ArchiveFormat::kRar4, 2048},
      {"a DOS self-extractor for ARJ", dos_program(1000, rar4) + arj, ArchiveFormat::kArj, 1000},
      {"a Windows self-extractor, past the DOS image", windows_program(4096, rar4) + rar5, ArchiveFormat::kRar5, 4096},
      {"a program with no archive after it", dos_program(2048, rar4), ArchiveFormat::kUnknown, 0},
      {"an archive behind text", "Bienvenido\r\n" + rar4, ArchiveFormat::kUnknown, 0},
      {"a RAR signature without its main header", std::string("Rar!\x1a\x07\x00", 7) + "junk", ArchiveFormat::kUnknown, 0},
      {"an ARJ id with a damaged main header", arj.substr(0, 10) + "x" + arj.substr(11), ArchiveFormat::kUnknown, 0},
      {"empty", "", ArchiveFormat::kUnknown, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ArchiveStart start = find_archive_start(StringSource(c.bytes));
    EXPECT_EQ(start.format, c.format);
    EXPECT_EQ(start.offset, c.offset);
  }
}

}  // namespace
}  // namespace extract
