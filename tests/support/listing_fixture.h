// Fixtures for runs of the built program: a temporary start directory and
// archive directory, a private PATH holding a list command that writes the
// case's list file and extractor stand-ins (pkunzip, unrar, arj) that record
// their arguments and write the case's description, and a recording command
// interpreter for COMSPEC. Runs the program with standard input from bytes
// and standard output to a file, without a controlling terminal
// (support::run_program).
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace listing_test {

using support::RunResult;

// One call of an extractor stand-in: the name it was started under and its
// arguments, each exactly as received.
struct ExtractorCall {
  std::string program;
  std::vector<std::string> args;
  bool found_description;  // a "file_id.diz" was already there when it started
  friend bool operator==(const ExtractorCall&, const ExtractorCall&) = default;
};

// support::RunOptions with the environment and input the fixture makes:
// cwd defaults to the start directory, env is built from these fields.
struct RunOptions : support::RunOptions {
  RunOptions() { deadline = std::chrono::seconds(30); }
  bool use_comspec = true;                        // COMSPEC names the recording interpreter
  bool use_stand_ins = true;                      // the fixture's bin directory on PATH
  std::map<std::string, std::string> extra_env;   // added to the small fixed environment
  std::vector<std::string> path_front;            // directories put before the fixture's bin
};

class ListingFixture {
 public:
  ListingFixture();
  ListingFixture(const ListingFixture&) = delete;
  ListingFixture& operator=(const ListingFixture&) = delete;

  const std::string& root() const { return root_; }
  const std::string& start_dir() const { return start_; }
  const std::string& archive_dir() const { return arcs_; }
  const std::string& bin_dir() const { return bin_; }

  // The bytes the list command leaves as "listazip.dat"; without a call to
  // it, the list command leaves no list file.
  void set_list_file(const std::string& bytes);
  // What an extractor writes for this archive name: the bytes of its
  // description, as "file_id.diz" or, with capitals, "FILE_ID.DIZ". Without
  // a call, the extractor leaves no description.
  void set_description(const std::string& archive_name, const std::string& bytes, bool capitals = false);

  // The extractor for this archive name, once it has written the
  // description, waits until release_extractor() before it ends.
  void hold_extractor(const std::string& archive_name);
  bool extractor_held() const;
  void release_extractor();

  RunResult run(const std::string& input, const RunOptions& options = {});

  std::vector<ExtractorCall> extractor_calls() const;
  // The command lines the recording interpreter received after "/C".
  std::vector<std::string> commands() const;
  // The directories the list command ran in, one per run of it.
  std::vector<std::string> list_command_dirs() const;

  // The file helpers of support/test_files.h, under the names these tests use.
  static void write_file(const std::string& path, const std::string& bytes, int mode = 0644);
  static std::string read_file(const std::string& path);
  static bool exists(const std::string& path);
  static std::vector<std::string> entries(const std::string& dir);

 private:
  support::ScratchDir dir_;
  std::string root_, start_, arcs_, bin_, fix_, rec_;
};

// The bytes of a name written so that any byte shows in a failure message.
std::string shown(const std::string& bytes);

// The path of the built program.
std::string rotulix_binary();

}  // namespace listing_test
