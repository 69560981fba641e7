// Running a packaged reader for the members that libarchive does not decode:
// Info-ZIP unzip for the old zip methods, Debian's arj for ARJ, unar for the
// RAR that libarchive refuses, 7zz for cut-short zip and ARJ archives. The
// program is found on PATH with our own tool directory left out (else "arj"
// would find this very program); it is started vfork-style, as Rotulix
// starts its commands, in a session of its own with standard input from
// /dev/null, so it can never ask anything; what it writes
// on its output channel is captured, never written to disk by it, and is
// taken only when our own reading of the headers says it is the member. It
// may use a minute of processor time and a minute of wall-clock time, so
// that one spinning or stalled on a hostile archive cannot hang the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "member_check.h"
#include "member_data.h"
#include "outcome.h"
#include "readers.h"

namespace extract {

// The full path of `program` on PATH, skipping relative entries (the current
// directory is never searched), the directory this program runs from and any
// file that is this program. Empty when there is none.
std::string find_program(const std::string& program);

struct HandoffRun {
  bool started = false;
  bool exited_zero = false;
};

// Runs `argv` (argv[0] a full path) with `archive_fd` open as descriptor 4
// and captures what it writes to descriptor `output_fd` (1 or 3) into
// `data`; its other output goes to /dev/null. Past kReadCap, past its time
// (wall-clock, the same as its processor time) or when it exits, its whole
// process group is killed: a child it left behind holding the output is
// never waited for.
HandoffRun run_handoff(const std::vector<std::string>& argv, int archive_fd, int output_fd, MemberData& data);

// The name a reader is said under in messages: the program's own on POSIX,
// the name the sysop would install it as on Windows (7z for 7zz).
std::string reader_name(const std::string& program);

// The reader that finds `program`, runs it with `args` and the archive as
// descriptor 4, and gives what it writes on `output_fd`. Its exit status is
// not trusted either way (unar exits 0 after a CRC error, 7zz exits 2 after
// recovering a member from a cut archive): only the check of its output is.
Reader handoff_reader(const std::string& program, std::vector<std::string> args, int archive_fd, int output_fd);

}  // namespace extract
