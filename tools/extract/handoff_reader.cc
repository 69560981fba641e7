/*
 * Wraps an external program as a Reader. The search on PATH waits until the reader is run, so
 * building one that is never run needs no such program installed.
 */
#include "handoff.h"

namespace extract {

Reader handoff_reader(const std::string& program, std::vector<std::string> args, int archive_fd, int output_fd) {
  Reader r;
  r.name = reader_name(program);
  r.handoff = true;
  r.run = [program, name = r.name, args = std::move(args), archive_fd, output_fd](MemberData& data) {
    ReaderRun out;
    const std::string path = find_program(program);
    if (path.empty()) {
      out.missing = true;
      return out;
    }
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    const HandoffRun run = run_handoff(argv, archive_fd, output_fd, data);
    if (!run.started) {
      out.error = "cannot start " + path;
    } else if (data.total() == 0 && !run.exited_zero) {
      // Only when nothing arrived: after a failed exit with some output the error stays empty and
      // the bytes go to the check.
      out.error = name + " could not extract it";
    }
    return out;
  };
  return r;
}

}  // namespace extract
