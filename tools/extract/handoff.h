// Running a packaged extractor for the members we do not decode ourselves:
// Info-ZIP unzip for the old zip methods, Debian's arj for ARJ. The program is
// found on PATH with our own tool directory left out (else "arj" would find
// this very program); it runs in a session of its own with standard input
// from /dev/null, so it can never ask anything, and what it writes on its
// output channel is captured, never written to disk by it.
#pragma once

#include <string>
#include <vector>

#include "member_data.h"

namespace extract {

// The full path of `program` on PATH, skipping relative entries (the current
// directory is never searched), the directory this program runs from and any
// file that is this program. Empty when there is none.
std::string find_program(const std::string& program);

struct HandoffResult {
  bool started = false;
  bool exited_zero = false;
  MemberData data;
};

// Runs `argv` (argv[0] a full path) with `archive_fd` open as descriptor 4
// and captures what it writes to descriptor `output_fd` (1 or 3); its other
// output goes to /dev/null. Past kReadCap the program is killed.
HandoffResult run_handoff(const std::vector<std::string>& argv, int archive_fd, int output_fd);

// A member name as an unzip pattern matching exactly that name: a backslash
// before each of \ [ ] * ? and before a leading dash, which unzip would
// otherwise take for an option; "?" for each byte above 0x7F, which unzip
// converts before matching (the caller checks the size of what comes back,
// so a pattern that catches two members fails instead of mixing them).
std::string unzip_literal(const std::string& name);

}  // namespace extract
