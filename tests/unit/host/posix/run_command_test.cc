// RunCommand through real processes: a recording interpreter named by
// COMSPEC, and the host's /bin/sh with Rotulix's tool directory on its PATH.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/machine.h"
#include "base/run_exceptions.h"
#include "host/posix/end_signals.h"
#include "host/posix/posix_processes.h"
#include "host/posix/shell_commands.h"
#include "host/posix/signal_dispositions.h"
#include "support/scratch_dir.h"
#include "support/raised_code.h"
#include "support/faulty_file_system.h"
#include "support/recording_console_link.h"
#include "support/test_files.h"

namespace base {
namespace {

using namespace std::string_literals;
using support::read_file;
using support::write_file;

using support::code_of;
using host::kMaxCommandLineLength;
using host::ProgramFacts;

// The real process starter with a chosen environment and tool directory.
class TestProcesses : public host::PosixProcesses {
 public:
  std::vector<std::string> environment() override { return env; }
  std::optional<std::string> tool_directory() override { return tools; }
  std::optional<std::string> executable_directory() override { return exe; }

  std::vector<std::string> env;
  std::optional<std::string> tools;
  std::optional<std::string> exe;
};

// Writes each argument it receives, each followed by a NUL, to the file
// named by RECORD, after a line with their count.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$RECORD\"\n";

std::vector<std::string> recorded(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<std::string> args;
  const std::size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return {"<nothing recorded>"};
  std::size_t start = nl + 1;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(std::to_string(args.size()), bytes.substr(0, nl));
  return args;
}

void put_program(const std::string& path, const std::string& text) {
  write_file(path, text);
  ::chmod(path.c_str(), 0755);
}

class RunCommandTest : public testing::Test {
 protected:
  RunCommandTest() {
    record = dir.file("record.out");
    put_program(dir.file("comspec.sh"), kRecorder);
    std::filesystem::create_directory(dir.file("tools"));
    put_program(dir.file("tools/pkunzip"), kRecorder);
    processes.tools = dir.file("tools");
    processes.exe = dir.file("bin");
    base_env = {"HOME=/root", "RECORD=" + record, "PATH=/usr/bin:/bin"};
  }

  support::TempDir dir;
  std::string record;
  std::vector<std::string> base_env;
  support::FaultyFileSystem fs;
  TestProcesses processes;
  host::ShellCommands shell{processes};
  support::RecordingConsoleLink console;
  Machine files{fs, shell, console};
};

TEST_F(RunCommandTest, ComspecGetsSlashCAndTheLineAsTwoArguments) {
  processes.env = base_env;
  processes.env.insert(processes.env.begin() + 1, "COMSPEC=" + dir.file("comspec.sh"));
  processes.env.push_back("COMSPEC=/nonexistent/second");  // the first entry counts
  files.commands.run_command("listazip.bat \"x y\" ; $HOME");
  EXPECT_EQ(recorded(record), (std::vector<std::string>{"/C", "listazip.bat \"x y\" ; $HOME"}));
  EXPECT_EQ(console.events, (std::vector<std::string>{"release", "reclaim"}));

  // An empty line starts the interpreter with no arguments.
  files.commands.run_command("");
  EXPECT_EQ(recorded(record), std::vector<std::string>{});
}

TEST_F(RunCommandTest, ComspecIsMatchedByItsExactName) {
  // Neither "comspec=" nor "COMSPECX=" names the interpreter: /bin/sh runs.
  processes.env = base_env;
  processes.env.push_back("comspec=" + dir.file("comspec.sh"));
  processes.env.push_back("COMSPECX=" + dir.file("comspec.sh"));
  files.commands.run_command("pkunzip GAME.ZIP file_id.diz");
  EXPECT_EQ(recorded(record), (std::vector<std::string>{"GAME.ZIP", "file_id.diz"}));
}

TEST_F(RunCommandTest, ComspecEnvironmentIsPassedUnchanged) {
  put_program(dir.file("envdump.sh"), "#!/bin/sh\nenv > \"$RECORD\"\n");
  processes.env = base_env;
  processes.env.push_back("COMSPEC=" + dir.file("envdump.sh"));
  processes.env.push_back("ODD=a b\tc");
  files.commands.run_command("x");
  const std::string env = read_file(record);
  EXPECT_NE(env.find("PATH=/usr/bin:/bin\n"), std::string::npos) << env;
  EXPECT_NE(env.find("ODD=a b\tc\n"), std::string::npos) << env;
}

TEST_F(RunCommandTest, WithoutComspecTheShellRunsWithTheToolsFirst) {
  // A program of the same name in the current directory is never run.
  put_program(dir.file("pkunzip"), "#!/bin/sh\necho planted > planted.out\n");
  processes.env = base_env;
  processes.env.back() = "PATH=.::/usr/bin:/bin";
  files.commands.run_command("pkunzip 'GAME 1.ZIP' file_id.diz");
  EXPECT_EQ(recorded(record), (std::vector<std::string>{"GAME 1.ZIP", "file_id.diz"}));
  EXPECT_FALSE(support::exists(dir.file("planted.out")));

  files.commands.run_command("echo \"$0|$PATH\" > " + record);
  EXPECT_EQ(read_file(record),
            "/bin/sh|" + dir.file("tools") + ":/usr/bin:/bin:" + dir.file("bin") + "\n");
}

TEST_F(RunCommandTest, LineLengthLimitIsTheKernelsLimitOnOneArgument) {
  processes.env = base_env;
  processes.env.push_back("COMSPEC=" + dir.file("comspec.sh"));
  const std::string at_limit(kMaxCommandLineLength, 'x');
  ASSERT_EQ(at_limit.size(), 131'071u);  // 131,072 bytes with the argument's closing NUL
  files.commands.run_command(at_limit);
  EXPECT_EQ(recorded(record), (std::vector<std::string>{"/C", at_limit}));
  std::filesystem::remove(record);
  console.events.clear();
  EXPECT_EQ(code_of([&] { files.commands.run_command(at_limit + "y"); }), code::kIllegalFunctionCall);
  EXPECT_FALSE(support::exists(record));
  EXPECT_TRUE(console.events.empty());  // nothing ran, the console stayed

  // The shell takes a line of that length too.
  processes.env = base_env;
  const std::string word(kMaxCommandLineLength - 10, 'z');
  files.commands.run_command("pkunzip \"" + word + "\"");
  EXPECT_EQ(recorded(record), std::vector<std::string>{word});
}

// A COMSPEC without a slash is looked up on the absolute entries of PATH,
// never in the current directory, where anyone who can upload an archive
// could put a program of that name.
TEST_F(RunCommandTest, ComspecWithoutASlashIsFoundOnThePathOnly) {
  std::filesystem::create_directory(dir.file("interpreters"));
  put_program(dir.file("interpreters/COMMAND.COM"), kRecorder);
  put_program(dir.file("COMMAND.COM"), "#!/bin/sh\n: > " + dir.file("planted.out") + "\n");
  put_program(dir.file("interpreters/planted"), "#!/bin/sh\n: > " + dir.file("planted.out") + "\n");
  support::CurrentDirectory in(dir.path());
  const struct {
    std::string path;
    bool found;
  } kCases[] = {
      {"PATH=/usr/bin:" + dir.file("interpreters"), true},
      {"PATH=.:interpreters::/usr/bin:/bin", false},
      {"PATH=/usr/bin:/bin", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    std::filesystem::remove(record);
    console.events.clear();
    processes.env = {"RECORD=" + record, "COMSPEC=COMMAND.COM", c.path};
    if (c.found) {
      files.commands.run_command("dir");
      EXPECT_EQ(recorded(record), (std::vector<std::string>{"/C", "dir"}));
    } else {
      EXPECT_EQ(code_of([&] { files.commands.run_command("dir"); }), code::kIllegalFunctionCall);
      EXPECT_FALSE(support::exists(record));
    }
    EXPECT_EQ(console.events, (std::vector<std::string>{"release", "reclaim"}));
  }
  EXPECT_FALSE(support::exists(dir.file("planted.out")));
}

TEST_F(RunCommandTest, ExitStatusAndMissingCommandsAreNotLookedAt) {
  processes.env = base_env;
  files.commands.run_command("exit 7");
  files.commands.run_command("no-such-command-anywhere 2>/dev/null");
  put_program(dir.file("fails.sh"), "#!/bin/sh\nexit 3\n");
  processes.env.push_back("COMSPEC=" + dir.file("fails.sh"));
  files.commands.run_command("x");
  EXPECT_EQ(console.events.size(), 6u);
}

TEST_F(RunCommandTest, InterpreterThatCannotStartGives5AndTheConsoleComesBack) {
  write_file(dir.file("not-executable"), "#!/bin/sh\n");
  for (const std::string& comspec : {"/nonexistent/COMMAND.COM"s, dir.file("not-executable"), ""s}) {
    SCOPED_TRACE(comspec);
    console.events.clear();
    processes.env = {"COMSPEC=" + comspec};
    EXPECT_EQ(code_of([&] { files.commands.run_command("dir"); }), code::kIllegalFunctionCall);
    EXPECT_EQ(console.events, (std::vector<std::string>{"release", "reclaim"}));
  }
}

// A process starter that answers a start failure without starting anything.
class FailingProcesses : public TestProcesses {
 public:
  CommandEnd run_and_wait(const std::vector<std::string>&, const std::vector<std::string>&) override {
    return CommandEnd{failure, 0};
  }
  Failure failure = Failure::kNone;
};

TEST(RunCommand, StartFailuresByKind) {
  support::TempDir dir;
  support::FaultyFileSystem fs;
  FailingProcesses processes;
  host::ShellCommands shell{processes};
  support::RecordingConsoleLink console;
  Machine files{fs, shell, console};
  const struct { Failure failure; ErrorCode want; } kCases[] = {
      {Failure::kNotEnoughMemory, 7}, {Failure::kFileNotFound, 5}, {Failure::kAccessDenied, 5},
      {Failure::kOther, 5},
  };
  for (const auto& c : kCases) {
    processes.failure = c.failure;
    EXPECT_EQ(code_of([&] { files.commands.run_command("x"); }), c.want);
  }
  EXPECT_EQ(console.events.size(), 8u);  // released and reclaimed every time
}

TEST_F(RunCommandTest, CommandGetsDefaultSignalsAnOpenMaskAndRotulixsDispositionsStay) {
  // Rotulix ignores SIGTERM for itself (it was not ignored at its start) and
  // blocks SIGHUP; the command must still start with nothing ignored and
  // nothing blocked, whether the shell starts it or Rotulix does. What was
  // ignored at the start is a whole run's matter (signal_start_test.cc).
  struct sigaction ignore {}, saved_term {}, saved_int {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTERM, nullptr, &saved_term);
  ASSERT_NE(saved_term.sa_handler, SIG_IGN) << "the test starts with SIGTERM at work";
  ASSERT_TRUE(host::set_own_disposition(SIGTERM, ignore));
  sigset_t hup, saved_mask;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &hup, &saved_mask);
  ::sigaction(SIGINT, nullptr, &saved_int);

  processes.env = base_env;
  put_program(dir.file("tools/sigstate"), "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$RECORD\"\n");
  for (const char* line : {"exec grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$RECORD\"", "sigstate"}) {
    SCOPED_TRACE(line);
    std::filesystem::remove(record);
    files.commands.run_command(line);
    // The standard signals 1 to 31; the C library reserves the real-time ones.
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    ASSERT_EQ(std::sscanf(read_file(record).c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2);
    EXPECT_EQ(blocked & 0x7fffffffull, 0u);
    EXPECT_EQ(ignored & 0x7fffffffull, 0u);
  }

  struct sigaction after_int {};
  ::sigaction(SIGINT, nullptr, &after_int);
  EXPECT_EQ(after_int.sa_handler, saved_int.sa_handler);
  sigset_t mask_after;
  ::sigprocmask(SIG_SETMASK, nullptr, &mask_after);
  EXPECT_TRUE(sigismember(&mask_after, SIGHUP));
  EXPECT_FALSE(sigismember(&mask_after, SIGINT));
  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  ::sigaction(SIGTERM, &saved_term, nullptr);
}

// An interrupt or a quit that reaches Rotulix while a command runs, or a
// command that one of them ends, ends the run once the command has ended;
// Rotulix itself is not ended by it. Other ends of a command are its own.
TEST_F(RunCommandTest, InterruptOrQuitDuringACommandEndsTheRunAfterIt) {
  processes.env = base_env;
  put_program(dir.file("tools/selfint"), "#!/bin/sh\nkill -INT $$\nsleep 5\n");
  put_program(dir.file("tools/selfterm"), "#!/bin/sh\nkill -TERM $$\nsleep 5\n");
  const struct {
    const char* line;
    bool interrupted;
  } kCases[] = {
      {"kill -INT $PPID; echo ran on > \"$RECORD\"", true},   // Rotulix interrupted, the shell ran on
      {"kill -QUIT $PPID; echo ran on > \"$RECORD\"", true},
      {"selfint", true},                                     // started directly, ended by SIGINT
      {"selfterm", false},
      {"exit 130", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(record);
    console.events.clear();
    bool interrupted = false;
    try {
      files.commands.run_command(c.line);
    } catch (const CommandInterrupted&) {
      interrupted = true;
    }
    EXPECT_EQ(interrupted, c.interrupted);
    EXPECT_EQ(console.events, (std::vector<std::string>{"release", "reclaim"}));
    if (std::string(c.line).find("ran on") != std::string::npos) {
      EXPECT_EQ(read_file(record), "ran on\n") << "the command was waited for to its end";
    }
  }
}

// A plain line starts its program without the shell; where that cannot be
// done as the shell would do it, the shell gets the line, and the caller
// sees the same as ever: the command ran.
TEST_F(RunCommandTest, PlainLinesTheDirectStartCannotTakeGoToTheShell) {
  put_program(dir.file("tools/noshebang"), "printf '%s\\0' shell-read \"$@\" > \"$RECORD.args\"\necho 1 > \"$RECORD\"\n");
  write_file(dir.file("tools/notexec"), "#!/bin/sh\n");
  std::filesystem::create_directory(dir.file("later"));
  put_program(dir.file("later/notexec"), kRecorder);
  processes.env = base_env;
  processes.env.back() = "PATH=/usr/bin:/bin:" + dir.file("later");
  files.commands.run_command("noshebang a 'b c'");  // ENOEXEC: the shell reads it as a script
  EXPECT_EQ(read_file(record + ".args"), "shell-read\0a\0b c\0"s);
  files.commands.run_command("notexec x");  // the first one cannot be executed; the shell goes on
  EXPECT_EQ(recorded(record), std::vector<std::string>{"x"});
  files.commands.run_command("no-such-command-anywhere x");  // the shell says so, and the run goes on
  EXPECT_EQ(console.events.size(), 6u);
}

TEST_F(RunCommandTest, ProtectedWordsReachTheCommandAsOneUnchangedArgument) {
  processes.env = base_env;
  const std::string kWords[] = {
      "a;b",        "a|b",       "a&b",        "a>b",      "a<b",       "$(touch pwned)",
      "`touch pwned`", "*",      "?",          "it's",     "\"q\"",     "new\nline",
      "-rf",        "--",        "\xa2\x80\xff.zip",       "",          "sp ace",
      "tab\tx",     "back\\slash", "~root",    "#hash",    "!bang",     "a{b,c}",
      "$HOME",      "''",        "'\\''",      "x=y z",    "%PATH%",
  };
  for (const std::string& word : kWords) {
    SCOPED_TRACE(testing::PrintToString(word));
    std::filesystem::remove(record);
    files.commands.run_command("pkunzip " + files.commands.protect_word(word));
    EXPECT_EQ(recorded(record), std::vector<std::string>{word});
  }
  EXPECT_FALSE(support::exists(dir.file("pwned")));
}

// Commands built with fixed program facts, as the program entry builds them,
// take the environment at the first command and keep it with the shell's
// PATH made of it; built without, they ask again for every command.
TEST_F(RunCommandTest, FixedProgramFactsAreTakenAtTheFirstCommandOnly) {
  class CountingProcesses : public TestProcesses {
   public:
    std::vector<std::string> environment() override {
      ++asked;
      return TestProcesses::environment();
    }
    int asked = 0;
  };
  const std::string second_record = dir.file("second.out");
  for (const ProgramFacts facts : {ProgramFacts::kMayChange, ProgramFacts::kFixed}) {
    SCOPED_TRACE(facts == ProgramFacts::kFixed ? "fixed" : "may change");
    std::filesystem::remove(record);
    std::filesystem::remove(second_record);
    CountingProcesses counting;
    counting.tools = processes.tools;
    counting.exe = processes.exe;
    counting.env = base_env;
    host::ShellCommands own_shell{counting, facts};
    Machine own{fs, own_shell, console};
    own.commands.run_command("pkunzip FIRST.ZIP");
    counting.env[1] = "RECORD=" + second_record;
    own.commands.run_command("pkunzip SECOND.ZIP");
    own.commands.run_command("echo \"$PATH\" > " + second_record + ".path");
    if (facts == ProgramFacts::kFixed) {
      EXPECT_EQ(counting.asked, 1);
      EXPECT_EQ(recorded(record), std::vector<std::string>{"SECOND.ZIP"});
      EXPECT_FALSE(support::exists(second_record));
    } else {
      EXPECT_EQ(counting.asked, 3);
      EXPECT_EQ(recorded(record), std::vector<std::string>{"FIRST.ZIP"});
      EXPECT_EQ(recorded(second_record), std::vector<std::string>{"SECOND.ZIP"});
    }
    EXPECT_EQ(read_file(second_record + ".path"),
              dir.file("tools") + ":/usr/bin:/bin:" + dir.file("bin") + "\n");
  }
}

// The recorded end signal is cleared at the end, for the tests of this
// binary that run after it in the same process.
TEST_F(RunCommandTest, EndSignalDuringTheWaitEndsTheCommandAndTheRun) {
  host::install_end_signal_handlers();
  processes.env = base_env;
  bool ended = false;
  try {
    files.commands.run_command("kill -TERM $PPID; exec sleep 60");
  } catch (const EndSignal& e) {
    ended = true;
    EXPECT_EQ(e.signal, SIGTERM);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(console.events, (std::vector<std::string>{"release", "reclaim"}));
  host::note_end_signal(0);
}

}  // namespace
}  // namespace base
