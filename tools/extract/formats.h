// The one table of the archive formats the extractor reads, a row each:
// the program name it answers to and its command letter, the signature
// probe, the display names of what the probe finds, and the extraction
// (its own header walk, then its readers in order). Probing, the parsing of
// a call, the choice of what a call reads and the program's names in the
// build all come from it; a new format is one file and one row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "outcome.h"

namespace extract {

enum class Tool { kPkunzip, kUnrar, kArj };

enum class ArchiveFormat { kUnknown, kZip, kRar4, kRar5, kRar14, kArj };

struct FormatVariant {
  ArchiveFormat format;
  std::string_view display;  // "a RAR 5 archive", for messages
};

struct FormatRow {
  std::string_view program;     // the name the extractor answers to
  Tool tool;
  std::string_view command;     // the command letter of its usage ("x"), or empty
  std::string_view letters;     // the command letters it accepts
  std::string_view own;         // "a zip archive": what it reads, for refusals
  char lead;                    // the first byte of its signature
  // The format whose signature and first header stand at `offset`, or kUnknown.
  ArchiveFormat (*probe)(const ByteSource& source, std::uint64_t offset);
  std::span<const FormatVariant> variants;  // what the probe can find
  // The member `wanted` of the archive whose signature is at `offset` in
  // `fd`, which `source` reads.
  Outcome (*extract)(int fd, const ByteSource& source, std::uint64_t offset, const std::string& wanted);

  bool reads(ArchiveFormat format) const;
};

std::span<const FormatRow> format_table();

// The row of the program named `program`, or null.
const FormatRow* row_for_program(std::string_view program);
const FormatRow& row_for(Tool tool);

// "a zip archive", "a RAR 5 archive" ... for messages.
std::string_view format_name(ArchiveFormat format);

}  // namespace extract
