// The pieces of a call that belong to the host system: how the process is
// set up at its start (set_up_process, declared in call.h) and how the
// archive is opened. Each host has its own call_system.cc behind this
// header; the rest of a call is the same everywhere.
#pragma once

#include <sys/stat.h>

#include <string>

namespace extract {

// The archive opened for reading: a regular file, or -1 with `err` set
// (EINVAL for anything that is not a regular file), `st` its status.
int open_archive(const std::string& path, struct stat& st, int& err);

}  // namespace extract
