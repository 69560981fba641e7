#include "call.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive_format.h"
#include "byte_source.h"
#include "call_system.h"
#include "formats.h"
#include "output_file.h"
#include "request.h"
#include "stale_files.h"
#include "visible_text.h"

namespace extract {
namespace {

bool g_process_state_changed = false;

// One line on standard error, its names shown with their control bytes visible.
void say(const std::string& line) {
  const std::string text = extract::visible(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string refusal(const extract::FormatRow& row, extract::ArchiveFormat found) {
  using extract::ArchiveFormat;
  if (found == ArchiveFormat::kRar14) return "a RAR 1.4 archive, a format not read here";
  if (found == ArchiveFormat::kUnknown) return "not " + std::string(row.own);
  return "not " + std::string(row.own) + ": it is " + std::string(extract::format_name(found));
}

void remove_all_stale(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    std::string ignored;
    extract::remove_stale(name, ignored);  // no stale description may survive a failed call
  }
}

// Each name asked for, extracted and written in turn: kAllExtracted when all
// were; kHostFault when one could not be written for a reason of the host
// (no space, quota, read-only, I/O error), which is no fact of the archive.
int extract_names(const extract::FormatRow& row, const extract::Request& req, int fd,
                  const extract::ByteSource& source, std::uint64_t offset) {
  const std::string where = req.program + ": " + req.archive;
  std::set<std::string> missing_said;
  std::string error;
  bool all = true, host_fault = false;
  for (const auto& name : req.names) {
    if (!extract::remove_stale(name, error)) {
      host_fault = host_fault || extract::is_host_fault(errno);
      say(where + ": " + error);
      all = false;
      continue;
    }
    const extract::Outcome out = row.extract(fd, source, offset, name);
    if (!out.ok) {
      all = false;
      // A missing program is said once, not for every name.
      if (!out.missing_program.empty() && !missing_said.insert(out.missing_program).second) continue;
      say(where + ": " + name + ": " + out.error);
      continue;
    }
    int err = 0;
    if (!extract::write_member(name, out.bytes, error, &err)) {
      say(where + ": " + error);
      all = false;
      host_fault = host_fault || extract::is_host_fault(err);
    }
  }
  return host_fault ? kHostFault : all ? kAllExtracted : kNotAll;
}

}  // namespace

void note_process_state_changed() { g_process_state_changed = true; }

bool take_process_state_changed() { return std::exchange(g_process_state_changed, false); }

int run_call(const std::vector<std::string>& args) {
  Request req;
  std::string error;
  if (!parse_request(args, req, error)) {
    say(req.program + ": " + error);
    return kUsage;
  }
  const std::string where = req.program + ": " + req.archive;
  struct stat st;
  int err = 0;
  const int fd = open_archive(req.archive, st, err);
  if (fd < 0) {
    remove_all_stale(req.names);
    say(where + ": " + (err == EINVAL ? std::string("not a regular file") : std::strerror(err)));
    return kNotAll;
  }
  const FormatRow& row = row_for(req.tool);
  const FdSource source(fd, static_cast<std::uint64_t>(st.st_size));
  const ArchiveStart start = find_archive_start(source);
  if (!row.reads(start.format)) {
    remove_all_stale(req.names);
    say(where + ": " + refusal(row, start.format));
    ::close(fd);
    return kNotAll;
  }
  const int status = extract_names(row, req, fd, source, start.offset);
  ::close(fd);
  return status;
}

}  // namespace extract
