// One program answering to three names: "pkunzip ARCHIVE NAME...",
// "unrar x ARCHIVE NAME..." and "arj e ARCHIVE NAME...". Each NAME is the
// member whose last path part equals it ignoring the case of A-Z (a member at
// the top level winning over one in a folder), written into the current
// directory under NAME as given: a regular file, fresh, written only once the
// member has been read whole and checked, at most 1 MiB. Nothing is ever
// asked. Exit status 0 only when every NAME was extracted.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "arj.h"
#include "output_file.h"
#include "request.h"
#include "zip_rar.h"

namespace {

void say(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace extract;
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
    for (const auto& name : req.names) {
      std::string ignored;
      remove_stale(name, ignored);  // no stale description may survive a failed call
    }
    say(where + ": " + (err == EINVAL ? std::string("not a regular file") : std::strerror(err)));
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
    const Outcome out = req.tool == Tool::kArj ? extract_arj(fd, name) : extract_zip_rar(fd, name);
    if (!out.ok) {
      all = false;
      if (!out.missing_program.empty()) {
        if (missing_said.insert(out.missing_program).second) {
          say(req.program + ": " + out.missing_program + " is needed and was not found on PATH");
        }
        continue;
      }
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
