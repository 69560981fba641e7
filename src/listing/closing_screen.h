// The closing screen of a run that ends through Finish: six rows, the cursor
// left at column 1 of the seventh.
#pragma once

#include <string_view>

#include "listing/run_state.h"

namespace listing {

inline constexpr char kClosingName[] = "Rotulix ";
inline constexpr char kClosingPurpose[] = " - Utilidad para Maximus 3.x";
inline constexpr char kCreditsLine[] = "Programado por el equipo de Rotulix";
inline constexpr char kFreewareText[] = "Freeware";
inline constexpr char kThanksText[] = "Gracias por usar Rotulix";

// ShowClosingScreen, given the version text.
void show_closing_screen(Services& s, std::string_view version);

}  // namespace listing
