// The run state: the values the run driver holds for the whole run, and the
// services every part of the listing builder works through.
#pragma once

#include "base/console.h"
#include "base/machine.h"
#include "base/run_end.h"
#include "base/text.h"
#include "base/trap_model.h"

namespace listing {

struct RunState {
  base::Text version;
  base::Text archive_directory;
  base::Text archive_name;
  base::Text type_tag;
  base::Text extract_command;
  bool description_missing = false;
  // The exit status of an end through Finish: a trap that showed an
  // unrecoverable error makes it a failure.
  int finish_status = base::kExitSuccess;
  // Set from the moment an extractor is started until the description
  // reader has tried to delete "file_id.diz": an end from outside in that
  // span must delete it on the way out.
  bool description_pending = false;
};

// The file numbers fixed for the whole program.
inline constexpr int kListFile = 1;
inline constexpr int kDescriptionFile = 2;
inline constexpr int kListingFile = 3;

inline constexpr char kListCommand[] = "listazip.bat";
inline constexpr char kListFileName[] = "listazip.dat";
inline constexpr char kListingFileName[] = "listabbs.txt";
inline constexpr char kListingHeldNotice[] = "rotulix: listabbs.txt: another run in this directory holds it";
inline constexpr char kDescriptionFileName[] = "file_id.diz";

struct Services {
  base::Console& console;
  base::Machine& files;
  base::TrapModel& traps;
  RunState& state;
};

}  // namespace listing
