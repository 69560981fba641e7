// The four traps of the listing builder. Each is entered by the trap model
// when its guarded step fails, learns the code through current_error() and
// ends with one resume; its own statements run as steps, so a failure inside
// one is untrapped with that statement's location.
#pragma once

#include "base/trap_model.h"
#include "listing/run_state.h"

namespace listing {

inline constexpr char kDirNotFoundText[] = "Directorio no encontrado";
inline constexpr char kRetryPrompt[] = "Reintenta, o pulsa <intro> para abortar: ";
inline constexpr char kFatalErrorText[] = "Error irrecuperable, c\xA2" "digo ";
inline constexpr char kNoArchivesText[] = "No he encontrado ficheros .zip, .arj o .rar";

// Around the change to the archive directory: 76 asks again, an empty
// reply finishes; any other code is fatal for the run and finishes.
base::Trap dir_trap(Services& s);
// Around the opening of the list file: a message, then Finish.
base::Trap list_trap(Services& s);
// Around the opening of "file_id.diz": 53 marks the description missing.
base::Trap diz_trap(Services& s);
// Around a deletion: every failure passed over.
base::Trap ignore_trap(Services& s);

}  // namespace listing
