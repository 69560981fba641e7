// A private copy of Rotulix for runs that must not reach the real tools:
// ROOT/bin/rotulix is the built program, copied, so that the tool directory
// it finds beside itself, ROOT/bin/libexec/rotulix, holds stand-ins of our
// own. They come first on the PATH that Rotulix gives /bin/sh (COMSPEC
// unset), so the whole real command path is exercised up to them.
//
// The stand-in extractor (one script under the names pkunzip, unrar, arj)
// records the name it was started under and its arguments byte for byte,
// writes ROOT/ctl/diz as "file_id.diz" when that file exists, then sources
// ROOT/ctl/extra.sh (with the same arguments) when that exists. The list
// command ROOT/bin/listazip.bat copies ROOT/ctl/list to "listazip.dat".
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace support {

struct StandInCall {
  std::string program;  // the name it was started under
  std::vector<std::string> args;
  friend bool operator==(const StandInCall&, const StandInCall&) = default;
};

class PrivateTree {
 public:
  // with_list_command false: no listazip.bat anywhere on the PATH given.
  explicit PrivateTree(bool with_list_command = true);
  PrivateTree(const PrivateTree&) = delete;
  PrivateTree& operator=(const PrivateTree&) = delete;

  const std::string& root() const { return root_; }
  const std::string& rotulix() const { return exe_; }
  const std::string& arcs() const { return arcs_; }  // the archive directory, made empty
  std::string ctl(const std::string& name) const { return ctl_ + "/" + name; }

  void set_list(const std::string& bytes) const;
  void set_description(const std::string& bytes) const;
  // Shell lines the stand-in extractor runs after it has recorded its call.
  void set_extractor_script(const std::string& lines) const;

  std::vector<StandInCall> calls() const;

  // The environment for a run: no COMSPEC, PATH holding only the system
  // directories, the C locale.
  std::vector<std::string> env() const;

  // A redirected run of the copy, started in the root, that answers the
  // prompt with the archive directory; and its options, for a run of one's
  // own.
  RunResult run(std::chrono::seconds deadline = std::chrono::seconds(60)) const;
  RunOptions run_options(std::chrono::seconds deadline = std::chrono::seconds(60)) const;

 private:
  ScratchDir dir_;
  std::string root_, bin_, tools_, exe_, arcs_, ctl_;
};

// The built program this tree copies.
std::string built_rotulix();

}  // namespace support
