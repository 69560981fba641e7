/*
 * Holds the one table that ties each program name to its tool, its probe and extract functions and
 * the formats it reads. The lookups below scan it by program, tool or format, so a new format is
 * added as a row with its variants.
 */
#include "formats.h"

#include "arj.h"
#include "rar.h"
#include "zip.h"

namespace extract {

namespace {

constexpr FormatVariant kZipVariants[] = {{ArchiveFormat::kZip, "a zip archive"}};
constexpr FormatVariant kRarVariants[] = {{ArchiveFormat::kRar4, "a RAR archive"},
                                          {ArchiveFormat::kRar5, "a RAR 5 archive"}};
constexpr FormatVariant kArjVariants[] = {{ArchiveFormat::kArj, "an ARJ archive"}};

// cmake/tools.cmake makes the program's names from the `.program` fields.
constexpr FormatRow kFormats[] = {
    {.program = "pkunzip", .tool = Tool::kPkunzip, .command = "", .letters = "", .own = "a zip archive",
     .lead = 'P', .probe = probe_zip, .variants = kZipVariants, .extract = extract_zip},
    {.program = "unrar", .tool = Tool::kUnrar, .command = "x", .letters = "xXeE", .own = "a RAR archive",
     .lead = 'R', .probe = probe_rar, .variants = kRarVariants, .extract = extract_rar},
    {.program = "arj", .tool = Tool::kArj, .command = "e", .letters = "xXeE", .own = "an ARJ archive",
     .lead = '\x60', .probe = probe_arj, .variants = kArjVariants, .extract = extract_arj},
};

}  // namespace

// One row can read several formats: the second row accepts both kRar4 and kRar5, but not kRar14,
// which is in no variant list.
bool FormatRow::reads(ArchiveFormat format) const {
  for (const FormatVariant& v : variants) {
    if (v.format == format) return true;
  }
  return false;
}

std::span<const FormatRow> format_table() { return kFormats; }

// The match is exact, case included; null means no row has that name.
const FormatRow* row_for_program(std::string_view program) {
  for (const FormatRow& row : kFormats) {
    if (row.program == program) return &row;
  }
  return nullptr;
}

const FormatRow& row_for(Tool tool) {
  for (const FormatRow& row : kFormats) {
    if (row.tool == tool) return row;
  }
  return kFormats[0];
}

std::string_view format_name(ArchiveFormat format) {
  // Named here because no row lists it, so the search below would not find it.
  if (format == ArchiveFormat::kRar14) return "a RAR 1.4 archive";
  for (const FormatRow& row : kFormats) {
    for (const FormatVariant& v : row.variants) {
      if (v.format == format) return v.display;
    }
  }
  return "no archive we know";
}

}  // namespace extract
