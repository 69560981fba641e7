// Archive names drawn from every byte a Linux file name may hold reach the
// extractor unchanged, each as one argument, and nothing else runs: no
// command substitution, redirection, pipe, chaining, variable or wildcard
// in a name may act. Checked through the file module's RunCommand with the
// name protected as the archive dispatch does, and through a whole run of
// the built program with COMSPEC unset, where the names come from the list
// file; and every such line, started directly, must start its program as
// /bin/sh -c would. List files that hold what no list command of ours
// writes end the run in order too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/machine.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/command_line.h"
#include "host/posix/posix_processes.h"
#include "host/posix/shell_commands.h"
#include "base/run_end.h"
#include "listing/steps.h"
#include "support/scratch_dir.h"
#include "support/hostile_names.h"
#include "support/private_tree.h"
#include "support/run_report.h"
#include "support/recording_console_link.h"
#include "support/tool_run.h"

namespace {

using support::StandInCall;

using support::Case;
using support::make_cases;

std::vector<StandInCall> expected_calls(const std::vector<Case>& cases) {
  std::vector<StandInCall> want;
  for (const Case& c : cases) {
    StandInCall call{c.x->program, c.x->args_before};
    call.args.push_back(c.name);
    call.args.push_back("file_id.diz");
    want.push_back(std::move(call));
  }
  return want;
}

// Every byte from 1 to 255 except '/' appears in some name.
void expect_every_byte_used(const std::vector<Case>& cases, bool list_file) {
  bool seen[256] = {};
  for (const Case& c : cases)
    for (unsigned char b : c.name) seen[b] = true;
  for (int b = 1; b < 256; ++b) {
    if (b == '/' || (list_file && (b == '\r' || b == 0x1a))) continue;
    EXPECT_TRUE(seen[b]) << "no name holds the byte " << b;
  }
}

// The real processes, but with the private tree's stand-ins as the tool
// directory and an environment without COMSPEC.
class TreeProcesses : public host::PosixProcesses {
 public:
  explicit TreeProcesses(std::string tools) : tools_(std::move(tools)) {}
  std::vector<std::string> environment() override { return {"PATH=/usr/bin:/bin", "LANG=C"}; }
  std::optional<std::string> tool_directory() override { return tools_; }
  std::optional<std::string> executable_directory() override { return std::nullopt; }

 private:
  std::string tools_;
};

// The NUL-ended entries of a recorded environment, in order of their bytes.
// A whole run of the tree's copy of Rotulix over its archive directory.
std::vector<std::string> sorted_entries(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t start = 0, nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1) {
    out.push_back(bytes.substr(start, nul - start));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(HostileNames, EveryNameReachesTheExtractorAsOneArgumentThroughRunCommand) {
  support::PrivateTree tree;
  const std::vector<Case> cases = make_cases(7, 300, /*list_file=*/false);
  expect_every_byte_used(cases, false);

  host::PosixFileSystem fs;
  TreeProcesses processes(tree.root() + "/bin/libexec/rotulix");
  host::ShellCommands shell(processes);
  support::RecordingConsoleLink console;
  base::Machine files(fs, shell, console);
  {
    support::CurrentDirectory in(tree.arcs());
    for (const Case& c : cases) files.commands.run_command(c.x->prefix + files.commands.protect_word(c.name) + " file_id.diz");
  }
  const std::vector<StandInCall> got = tree.calls();
  const std::vector<StandInCall> want = expected_calls(cases);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(cases[i].name));
    EXPECT_EQ(got[i], want[i]);
  }
  EXPECT_EQ(support::list_dir(tree.arcs()), std::vector<std::string>{}) << "something else ran";
}

// A name's line starts its extractor directly: the program, its arguments
// from argv[0] on, its environment and its exit must be what the same line
// gives through /bin/sh -c. A recording program stands in for the three.
TEST(HostileNames, EveryLineStartsDirectlyAsTheShellWouldStartIt) {
  support::ScratchDir scratch;
  const std::string tools = scratch / "tools";
  std::filesystem::create_directories(tools);
  for (const char* name : {"pkunzip", "unrar", "arj"}) {
    std::filesystem::create_symlink(ARG_RECORDER, tools + "/" + name);
  }
  const std::string record = scratch / "record";
  // As RunCommand builds it: the tool directory first on the PATH.
  const std::vector<std::string> env = {"PATH=" + tools + ":/usr/bin:/bin", "LANG=C", "RECORD=" + record,
                                        "HOME=" + scratch.path()};
  std::filesystem::create_directories(scratch / "arcs");
  support::CurrentDirectory in(scratch / "arcs");
  host::PosixProcesses processes;
  const std::vector<Case> cases = make_cases(13, 300, /*list_file=*/false);
  expect_every_byte_used(cases, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    const std::string line = c.x->prefix + host::protect_shell_word(c.name) + " file_id.diz";
    const std::optional<std::vector<std::string>> words = host::plain_command_words(line);
    ASSERT_TRUE(words.has_value()) << "every extractor line is plain";

    std::filesystem::remove(record);
    const base::CommandEnd direct = processes.run_simple_command(*words, env);
    ASSERT_EQ(direct.start_failure, base::Failure::kNone) << "started directly";
    const std::string direct_record = support::read_file(record);

    std::filesystem::remove(record);
    const base::CommandEnd shell = processes.run_and_wait({"/bin/sh", "-c", line}, env);
    const std::string shell_record = support::read_file(record);

    const std::size_t split = shell_record.find(std::string(2, '\0'));
    ASSERT_NE(split, std::string::npos) << "the recorder ran through the shell";
    EXPECT_EQ(direct_record.substr(0, split + 2), shell_record.substr(0, split + 2)) << "the same argument vector";
    EXPECT_EQ(sorted_entries(direct_record.substr(split + 2)), sorted_entries(shell_record.substr(split + 2)))
        << "the same environment";
    EXPECT_EQ(direct.status, shell.status);
    EXPECT_GE(direct.status, 0);
  }
}

TEST(HostileNames, EveryListedNameReachesTheExtractorUnchangedInAWholeRun) {
  support::PrivateTree tree;
  const std::vector<Case> cases = make_cases(11, 250, /*list_file=*/true);
  expect_every_byte_used(cases, true);
  std::string list, listing;
  for (const Case& c : cases) {
    list += c.name + "\r\n";
    listing += c.name + " Sin descripci\xA2n\r\n";
  }
  tree.set_list(list);

  const support::RunResult r = tree.run(std::chrono::seconds(120));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Gracias por usar Rotulix"), std::string::npos) << r.out;

  const std::vector<StandInCall> got = tree.calls();
  const std::vector<StandInCall> want = expected_calls(cases);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(cases[i].name));
    EXPECT_EQ(got[i], want[i]);
  }
  EXPECT_TRUE(support::read_file(tree.arcs() + "/listabbs.txt") == listing);
  EXPECT_EQ(support::list_dir(tree.arcs()), std::vector<std::string>{"listabbs.txt"})
      << "something else ran";
}

// Names as long as Linux allows (255 bytes) are listed: a command line of
// one is far inside what the host takes.
TEST(HostileNames, NamesOfEveryLengthUpToTheLongestAreListed) {
  support::PrivateTree tree;
  const std::string n105 = std::string(101, 'B') + ".ZIP";
  const std::string n255 = std::string(240, 'L') + ".Arj" + std::string(11, 'x');
  const std::string n255_quoted = "it's " + std::string(235, 'q') + ".rar" + std::string(11, 'y');
  ASSERT_EQ(n105.size(), 105u);
  ASSERT_EQ(n255.size(), 255u);
  ASSERT_EQ(n255_quoted.size(), 255u);
  tree.set_list(n105 + "\r\n" + n255 + "\r\n" + n255_quoted + "\r\nLAST.ZIP\r\n");
  tree.set_description("said\r\n");
  const support::RunResult r = tree.run();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Gracias por usar Rotulix"), std::string::npos) << r.out;
  EXPECT_EQ(support::read_file(tree.arcs() + "/listabbs.txt"),
            n105 + " said \r\n" + n255 + " said \r\n" + n255_quoted + " said \r\nLAST.ZIP said \r\n");
  EXPECT_EQ(tree.calls(), (std::vector<StandInCall>{{"pkunzip", {n105, "file_id.diz"}},
                                                    {"arj", {"e", n255, "file_id.diz"}},
                                                    {"unrar", {"x", n255_quoted, "file_id.diz"}},
                                                    {"pkunzip", {"LAST.ZIP", "file_id.diz"}}}));
}

// List files no list command of ours would write: a line past the longest
// text, a line of a million NUL bytes. The first ends the run with its
// report after the lines before it; the second is the name that is left
// once the NULs are dropped.
TEST(HostileNames, HostileListFilesEndTheRunInOrder) {
  const std::string none = " Sin descripci\xA2n\r\n";
  const struct {
    const char* what;
    std::string list;
    std::string report;  // after the answered prompt; the closing screen when empty
    std::string listing;
    int status;
  } kCases[] = {
      {"a line of 40,000 bytes after a name", "A.ZIP\r\n" + std::string(40000, 'x') + "\r\nB.ZIP\r\n",
       support::untrapped_report("Illegal function call", listing::steps::kReadArchiveName), "A.ZIP" + none,
       base::kExitFailure},
      {"a million NUL bytes inside a name", "A" + std::string(1'000'000, '\0') + ".ZIP\r\nB.ARJ\r\n", "",
       "A.ZIP" + none + "B.ARJ" + none, base::kExitSuccess},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::PrivateTree tree;
    tree.set_list(c.list);
    const support::RunResult r = tree.run();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, c.status);
    const std::string answered = support::answered_prompt(tree.arcs());
    if (c.report.empty()) {
      EXPECT_EQ(r.out.substr(0, answered.size()), answered);
      EXPECT_NE(r.out.find("Gracias por usar Rotulix"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, answered + c.report);
    }
    EXPECT_TRUE(support::read_file(tree.arcs() + "/listabbs.txt") == c.listing);
  }
}

}  // namespace
