/*
 * Draws the closing screen in a fixed order, each console call wrapped in its own step of s.traps;
 * nine steps make six rows.
 */
#include "listing/closing_screen.h"

#include "listing/steps.h"

namespace listing {

void show_closing_screen(Services& s, std::string_view version) {
  base::Console& c = s.console;
  s.traps.step(steps::kClosingClear, [&] { c.clear_screen(); });
  s.traps.step(steps::kClosingEmptyLine, [&] { c.show_line(""); });
  // show_text leaves the row open, so name, version and purpose share one row, ended by the
  // purpose's show_line.
  s.traps.step(steps::kClosingName, [&] { c.show_text(kClosingName); });
  s.traps.step(steps::kClosingVersion, [&] { c.show_text(version); });
  s.traps.step(steps::kClosingPurpose, [&] { c.show_line(kClosingPurpose); });
  s.traps.step(steps::kClosingCredits, [&] { c.show_line(kCreditsLine); });
  s.traps.step(steps::kClosingFreeware, [&] { c.show_line(kFreewareText); });
  s.traps.step(steps::kClosingSecondEmptyLine, [&] { c.show_line(""); });
  s.traps.step(steps::kClosingThanks, [&] { c.show_line(kThanksText); });
}

}  // namespace listing
