// The extractor run as Rotulix runs it: from the tool directory, in a work
// directory of its own beside a secret file that no archive may reach, with
// the PATH the test gives (the system's by default), and what a run must
// leave when it refuses: exit 1, one line on stderr, no file but the archive.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/archive_maker.h"
#include "support/tool_run.h"

namespace support {

inline constexpr const char* kSystemPath = "/usr/bin:/bin";

int line_count(const std::string& s);

// A DOS program `size` bytes long by its MZ header, holding `inside`: what
// a self-extractor's archive follows, and what it may hold is never the archive.
std::string dos_program(std::size_t size, const std::string& inside);

class ExtractorFixture : public testing::Test {
 protected:
  void SetUp() override;

  // Runs e.g. {"pkunzip", ARCHIVE, "file_id.diz"} from the tool directory.
  RunResult run(std::vector<std::string> words, const std::string& path = kSystemPath);
  RunResult extract(ArchiveKind kind, const std::string& archive, const std::string& name = "file_id.diz",
                    const std::string& path = kSystemPath);
  std::string in_work(const std::string& name) const { return work_ + "/" + name; }
  std::vector<std::string> work_files() const { return list_dir(work_); }
  // A directory holding links to the system's programs but those named.
  std::string path_without(const std::vector<std::string>& programs);
  // A directory holding one program, `name`, a shell script of `body`.
  std::string stand_in(const std::string& name, const std::string& body);

  // Starts an extractor as run() does, without waiting; with `core_allowed`
  // it starts with no limit on core files, as a sysop's shell may.
  pid_t start(std::vector<std::string> words, const std::string& path, bool core_allowed = false);
  // The child of `pid` whose command is `comm`, waited for with a deadline; 0 when none came.
  static pid_t child_named(pid_t pid, const std::string& comm);

  // The run refused: exit 1, one line naming `reason` (a part of it), and
  // the work directory holds `archive` alone.
  void expect_refused(const RunResult& r, const std::string& archive, const std::string& reason = "");

  ScratchDir dir_;
  std::string work_ = dir_ / "work";
  std::string secret_ = dir_ / "secret.txt";
};

}  // namespace support
