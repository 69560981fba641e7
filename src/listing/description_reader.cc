#include "listing/description_reader.h"

#include "listing/description_cleaner.h"
#include "listing/steps.h"
#include "listing/traps.h"

namespace listing {
namespace {

// How much of a description line is read at a time.
constexpr std::size_t kLinePieceBytes = 4096;

}  // namespace

void read_description(Services& s, std::string_view archive_name) {
  // The opening, under DizTrap: a missing file sets the flag; any other
  // failure leaves it clear, and the end-of-file test below then fails. A
  // link where the file should be is no file: it may lead anywhere. Many
  // archives have no description, so its failure comes back as a code
  // rather than being raised; here and at the deletion below.
  s.traps.arm_trap(diz_trap(s));
  s.traps.step_with_code(steps::kOpenDescription, [&] {
    // Descriptions written on Unix end their lines in LF alone: those LFs
    // end lines too, so none reaches the listing line.
    return s.files.table.try_open_file(kDescriptionFileName, kDescriptionFile, base::FileMode::kRead,
                                       base::LineEnds::kCrOrLf, base::Links::kNone);
  });
  s.traps.disarm_trap();

  if (!s.state.description_missing) {
    // Collecting, stopped at once when the limit is passed.
    DescriptionCollector collector;
    while (!collector.full()) {
      bool at_end = false;
      s.traps.step(steps::kDescriptionAtEnd, [&] { at_end = s.files.table.at_end_of_file(kDescriptionFile); });
      if (at_end) break;
      // A line of any length is read, piece by piece: an uploader wrote it,
      // and collecting may stop anywhere within it.
      bool ended = false;
      while (!ended && !collector.full()) {
        base::Text piece;
        s.traps.step(steps::kReadDescriptionLine,
                     [&] { piece = s.files.table.read_line_piece(kDescriptionFile, kLinePieceBytes, ended); });
        s.traps.step(steps::kCollectLine, [&] { collector.add_piece(piece); });
      }
      s.traps.step(steps::kCollectLine, [&] { collector.end_line(); });
    }
    // Runs of blanks shrunk, then the listing line.
    base::Text description;
    s.traps.step(steps::kShrinkDescription, [&] { description = collector.description(); });
    s.traps.step(steps::kWriteListingLine, [&] {
      s.files.table.write_line(kListingFile,
                         base::text_concat(base::text_concat(archive_name, " "), description));
    });
  } else {
    // The listing line of an archive without a description.
    s.traps.step(steps::kWriteMissingLine, [&] {
      s.files.table.write_line(kListingFile, base::text_concat(archive_name, kNoDescriptionText));
    });
  }

  // Closing does nothing when the file was never opened.
  s.traps.step(steps::kCloseDescription, [&] { s.files.table.close_file(kDescriptionFile); });

  // The deletion, under IgnoreTrap: every failure passed over.
  s.traps.arm_trap(ignore_trap(s));
  s.traps.step_with_code(steps::kDeleteDescription,
                         [&] { return s.files.directories.try_delete_file(kDescriptionFileName); });
  s.traps.disarm_trap();
  s.state.description_pending = false;

  s.state.description_missing = false;
}

}  // namespace listing
