// The fixed location of every step of the listing builder: the address that
// the untrapped-error report names. One code segment for the whole module;
// each step has its own offset, which never moves when code is edited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/location.h"

namespace listing::steps {

// Shared by each location below through at(), so two steps can differ in their offset alone.
inline constexpr std::uint16_t kCodeSegment = 0x1F3A;

// Must stay constexpr: the constants below and the static_assert at the end are worked out while
// compiling. at(0x0012), for example, gives {0x1F3A, 0x0012}.
constexpr base::Location at(std::uint16_t offset) { return {kCodeSegment, offset}; }

// Run driver: main sequence.
inline constexpr base::Location kSetVersion = at(0x0012);
inline constexpr base::Location kClearScreen = at(0x001C);
inline constexpr base::Location kAskDirectory = at(0x0029);
// A retry from DirTrap runs this same step again with the new directory, so a second failure
// carries the same location as the first.
inline constexpr base::Location kChangeDirectory = at(0x0047);
inline constexpr base::Location kRunListCommand = at(0x005E);
inline constexpr base::Location kOpenListFile = at(0x0078);
// Covers both the attempt to open and the raise_error that follows a nonzero code, since both run
// inside the one step.
inline constexpr base::Location kOpenListingFile = at(0x0093);
// Reached once for each name in the list file and once more for the test that ends the loop.
inline constexpr base::Location kListAtEnd = at(0x00A8);
inline constexpr base::Location kReadArchiveName = at(0x00B9);
// Run driver: Finish.
inline constexpr base::Location kCloseAllFiles = at(0x00D4);
// Runs under IgnoreTrap, so a list file that cannot be deleted does not stop the closing screen.
inline constexpr base::Location kDeleteListFile = at(0x00E9);

// Archive dispatch.
inline constexpr base::Location kTypeTag = at(0x0112);
inline constexpr base::Location kBuildExtractCommand = at(0x0131);
inline constexpr base::Location kRunExtractor = at(0x014D);

// Description reader.
inline constexpr base::Location kOpenDescription = at(0x0178);
inline constexpr base::Location kDescriptionAtEnd = at(0x0191);
inline constexpr base::Location kReadDescriptionLine = at(0x01A4);
// Shared by two steps of the reader, adding a piece and ending the line, so this offset alone does
// not tell which of them failed.
inline constexpr base::Location kCollectLine = at(0x01B6);
inline constexpr base::Location kShrinkDescription = at(0x01E3);
inline constexpr base::Location kWriteListingLine = at(0x01F8);
// The counterpart of kWriteListingLine: one pass of the reader runs one of the two, chosen by
// description_missing.
inline constexpr base::Location kWriteMissingLine = at(0x0210);
inline constexpr base::Location kCloseDescription = at(0x0225);
inline constexpr base::Location kDeleteDescription = at(0x0239);

// Traps.
inline constexpr base::Location kDirTrapClear = at(0x0262);
inline constexpr base::Location kDirTrapEmptyLine = at(0x0269);
inline constexpr base::Location kDirTrapMessage = at(0x0274);
inline constexpr base::Location kDirTrapAskRetry = at(0x0281);
// From here to kDirTrapKeyPrompt the steps belong to DirTrap's branch for codes other than path
// not found; the four before belong to the branch that asks again.
inline constexpr base::Location kDirTrapFatalEmptyLine = at(0x02A0);
inline constexpr base::Location kDirTrapFatalText = at(0x02AB);
inline constexpr base::Location kDirTrapFatalCode = at(0x02B8);
inline constexpr base::Location kDirTrapKeyPrompt = at(0x02C5);
inline constexpr base::Location kListTrapEmptyLine = at(0x02D4);
inline constexpr base::Location kListTrapMessage = at(0x02DF);
inline constexpr base::Location kListTrapFatalText = at(0x02EC);
inline constexpr base::Location kListTrapFatalCode = at(0x02F9);
inline constexpr base::Location kListTrapKeyPrompt = at(0x0306);

// Closing screen.
inline constexpr base::Location kClosingClear = at(0x0322);
inline constexpr base::Location kClosingEmptyLine = at(0x0329);
inline constexpr base::Location kClosingName = at(0x0334);
inline constexpr base::Location kClosingVersion = at(0x0341);
inline constexpr base::Location kClosingPurpose = at(0x034E);
inline constexpr base::Location kClosingCredits = at(0x035B);
inline constexpr base::Location kClosingFreeware = at(0x0368);
inline constexpr base::Location kClosingSecondEmptyLine = at(0x0375);
inline constexpr base::Location kClosingThanks = at(0x0380);

// The list that all_distinct() checks. It is kept by hand: a new constant must be added here too,
// or a clash with its offset goes unnoticed.
inline constexpr base::Location kAll[] = {
    kSetVersion, kClearScreen, kAskDirectory, kChangeDirectory, kRunListCommand, kOpenListFile,
    kOpenListingFile, kListAtEnd, kReadArchiveName, kCloseAllFiles, kDeleteListFile, kTypeTag,
    kBuildExtractCommand, kRunExtractor, kOpenDescription, kDescriptionAtEnd, kReadDescriptionLine,
    kCollectLine, kShrinkDescription, kWriteListingLine, kWriteMissingLine, kCloseDescription,
    kDeleteDescription, kDirTrapClear, kDirTrapEmptyLine, kDirTrapMessage, kDirTrapAskRetry,
    kDirTrapFatalEmptyLine, kDirTrapFatalText, kDirTrapFatalCode, kDirTrapKeyPrompt, kListTrapEmptyLine,
    kListTrapMessage, kListTrapFatalText, kListTrapFatalCode, kListTrapKeyPrompt, kClosingClear, kClosingEmptyLine, kClosingName,
    kClosingVersion, kClosingPurpose, kClosingCredits, kClosingFreeware, kClosingSecondEmptyLine,
    kClosingThanks,
};

// Compares each entry with those after it, so each pair is tested once and no entry meets itself.
// Two entries at(0x0112) would make it false.
constexpr bool all_distinct() {
  for (std::size_t i = 0; i < std::size(kAll); ++i)
    for (std::size_t j = i + 1; j < std::size(kAll); ++j)
      if (kAll[i] == kAll[j]) return false;
  return true;
}
// A repeated location stops the build here, before a report could name an address that fits two
// steps.
static_assert(all_distinct(), "every step has a location of its own");

}  // namespace listing::steps
