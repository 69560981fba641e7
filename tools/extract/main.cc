// One program answering to three names: "pkunzip ARCHIVE NAME...",
// "unrar x ARCHIVE NAME..." and "arj e ARCHIVE NAME...". Each NAME is the
// member whose last path part equals it ignoring the case of A-Z (a member at
// the top level winning over one in a folder), written into the current
// directory under NAME as given: a regular file, fresh, written only once the
// member has been read whole and checked, at most 1 MiB. Before that, every
// file of that name in any letter case goes, so that a failure leaves none.
// Each name reads its own format, from the archive's own signature. Nothing
// is ever asked. Exit status 0 only when every NAME was extracted.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "archive_format.h"
#include "arj.h"
#include "byte_source.h"
#include "output_file.h"
#include "rar.h"
#include "request.h"
#include "stale_files.h"
#include "zip.h"

namespace {

void say(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

bool reads(extract::Tool tool, extract::ArchiveFormat format) {
  using extract::ArchiveFormat;
  switch (tool) {
    case extract::Tool::kPkunzip: return format == ArchiveFormat::kZip;
    case extract::Tool::kUnrar: return format == ArchiveFormat::kRar4 || format == ArchiveFormat::kRar5;
    case extract::Tool::kArj: return format == ArchiveFormat::kArj;
  }
  return false;
}

std::string refusal(extract::Tool tool, extract::ArchiveFormat found) {
  const std::string own = tool == extract::Tool::kPkunzip ? "a zip archive"
                          : tool == extract::Tool::kUnrar ? "a RAR archive"
                                                          : "an ARJ archive";
  if (found == extract::ArchiveFormat::kRar14) return "a RAR 1.4 archive, a format not read here";
  if (found == extract::ArchiveFormat::kUnknown) return "not " + own;
  return "not " + own + ": it is " + std::string(extract::format_name(found));
}

void remove_all_stale(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    std::string ignored;
    extract::remove_stale(name, ignored);  // no stale description may survive a failed call
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace extract;
  // A write refused for size is an ordinary write failure, not the end of
  // the process with a file half made; and a crash leaves no core file in
  // the sysop's archive directory (the programs started inherit both).
  ::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // Member times are never used, yet the reader turns each one into a time_t
  // through mktime, which looks at /etc/localtime again for every member
  // unless the zone is fixed: two system calls a member saved.
  ::setenv("TZ", "UTC0", 1);
  const std::vector<std::string> args(argv, argv + argc);
  Request req;
  std::string error;
  if (!parse_request(args, req, error)) {
    say(req.program + ": " + error);
    return 2;
  }
  const std::string where = req.program + ": " + req.archive;
  // O_NONBLOCK: a FIFO under the archive's name must not hang the open.
  int fd = ::open(req.archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  int err = errno;
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
    err = EINVAL;
  }
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (fd < 0) {
    remove_all_stale(req.names);
    say(where + ": " + (err == EINVAL ? std::string("not a regular file") : std::strerror(err)));
    return 1;
  }
  const FdSource source(fd, static_cast<std::uint64_t>(st.st_size));
  const ArchiveStart start = find_archive_start(source);
  if (!reads(req.tool, start.format)) {
    remove_all_stale(req.names);
    say(where + ": " + refusal(req.tool, start.format));
    ::close(fd);
    return 1;
  }
  std::set<std::string> missing_said;
  bool all = true;
  for (const auto& name : req.names) {
    if (!remove_stale(name, error)) {
      say(where + ": " + error);
      all = false;
      continue;
    }
    const Outcome out = req.tool == Tool::kArj     ? extract_arj(fd, source, start.offset, name)
                        : req.tool == Tool::kUnrar ? extract_rar(fd, source, start.offset, name)
                                                   : extract_zip(fd, source, start.offset, name);
    if (!out.ok) {
      all = false;
      // A missing program is said once, not for every name.
      if (!out.missing_program.empty() && !missing_said.insert(out.missing_program).second) continue;
      say(where + ": " + name + ": " + out.error);
      continue;
    }
    if (!write_member(name, out.bytes, error)) {
      say(where + ": " + error);
      all = false;
    }
  }
  ::close(fd);
  return all ? 0 : 1;
}
