// The listing builder over the real file module, with failures injected at
// the host seam, outside commands played by a script, and redirected
// standard streams: the ways a run ends that a real disk and a real
// interpreter do not readily give.
#include "listing/program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/machine.h"
#include "base/run_end.h"
#include "base/run_exceptions.h"
#include "listing/steps.h"
#include "support/fake_display.h"
#include "support/faulty_file_system.h"
#include "support/memory_host.h"
#include "support/run_report.h"
#include "support/scripted_processes.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace listing {
namespace {

// The closing screen as redirected output: the same six rows as on a display, the blank first and
// fifth ones included, each ended by CR LF.
const std::string kClosing =
    "\r\nRotulix 1.0 - Utilidad para Maximus 3.x\r\nProgramado por el equipo de Rotulix\r\n"
    "Freeware\r\n\r\nGracias por usar Rotulix\r\n";

// One run over fs and processes, redirected, its standard input holding
// `input`: how it ended, and in `out` what it wrote to standard output.
ProgramEnd run_over(support::FaultyFileSystem& fs, support::ScriptedProcesses& processes, const std::string& input,
                    std::string& out, std::function<void()> check = {}) {
  // With both flags false and no display given to the console, what the run shows goes to streams
  // as bytes, where it can be compared whole.
  support::FakeStreams streams(false, false, input);
  base::Console console(nullptr, nullptr, streams);
  base::Machine files(fs, processes, console);
  // The check is the test's way into the middle of a run: the program calls it as it goes, and an
  // EndSignal thrown from it ends the run there.
  support::PlayedEnds ends;
  ends.check = std::move(check);
  const ProgramEnd end = run_program(console, files, ends);
  out = streams.output();
  return end;
}

// A scratch directory with an empty arcs directory in it, and a file system and processes for one
// run. Tests that loop over cases build their own set for each case instead, because injected
// faults, scripts and files left behind would carry over to the next one.
class ListingProgram : public testing::Test {
 protected:
  ListingProgram() { std::filesystem::create_directory(dir_.file("arcs")); }

  // The input is what the user types at the directory prompt, so callers end it with a CR. The
  // output lands in out_, replacing that of an earlier run.
  ProgramEnd run(const std::string& input, std::function<void()> check = {}) {
    return run_over(fs_, processes_, input, out_, std::move(check));
  }

  std::string arcs(const std::string& name) const { return dir_.file("arcs/" + name); }
  std::string answered() const { return support::answered_prompt(dir_.file("arcs")); }

  support::TempDir dir_;
  support::FaultyFileSystem fs_;
  support::ScriptedProcesses processes_;
  std::string out_;
};

// Both failures are trapped: the run reports code 75, still shows the closing screen and ends with
// the failure status. Untrapped errors, in the tests below, end without that screen.
TEST_F(ListingProgram, TrapsReportOtherCodesAsUnrecoverable) {
  const struct {
    const char* what;
    support::Op op;
  } kCases[] = {
      {"change of directory refused", support::Op::kChangeDirectory},
      {"list file refused", support::Op::kOpenRead},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    std::filesystem::create_directory(dir.file("arcs"));
    support::FaultyFileSystem fs;
    fs.fail(c.op, base::Failure::kAccessDenied);
    support::ScriptedProcesses processes;
    processes.script = [](const std::string&) {
      // The relative name lands in arcs because the program has changed into that directory before
      // it runs a command. The scripts below rely on this too.
      support::write_file("listazip.dat", "A.ZIP\r\n");
      return base::CommandEnd{};
    };
    std::string out;
    const ProgramEnd end = run_over(fs, processes, dir.file("arcs") + "\r", out);
    EXPECT_EQ(end.status, base::kExitFailure);
    EXPECT_EQ(end.signal, 0);
    // The literal is split after \xA2 because a hex escape takes in every hex digit that follows,
    // and the d of digo is one.
    EXPECT_EQ(out,
              support::answered_prompt(dir.file("arcs")) + "\r\nError irrecuperable, c\xA2" "digo  75 \r\n" + kClosing);
    EXPECT_FALSE(support::exists(dir.file("arcs/listabbs.txt")));
  }
}

TEST_F(ListingProgram, DiskFullWhileClosingEndsWithoutTheClosingScreen) {
  // Lines are written as they come, so only the closing itself is left to
  // fail (as close may, on a network file system).
  processes_.play("A.ZIP\r\n", {{"A.ZIP", "Juego"}});
  // The file name limits the fault to the listing, so the closes of other files still succeed.
  fs_.fail(support::Op::kClose, base::Failure::kDiskFull, 0, "listabbs.txt");
  const ProgramEnd end = run(dir_.file("arcs") + "\r");
  EXPECT_EQ(end.status, base::kExitFailure);
  // The report names the step that closes all files, and nothing follows it: the error is not
  // trapped at this point.
  EXPECT_EQ(out_, answered() + support::untrapped_report("Disk full", steps::kCloseAllFiles));
  EXPECT_TRUE(support::exists(arcs("listazip.dat"))) << "the list file is not deleted";
  EXPECT_FALSE(support::exists(arcs("file_id.diz")));
}

TEST_F(ListingProgram, FailedDeletionsArePassedOver) {
  // The description left behind is read again for the next archive, whose
  // extractor writes none: the reader takes whatever file it finds.
  processes_.play("A.ZIP\r\nB.ZIP\r\n", {{"A.ZIP", "first"}});
  fs_.fail(support::Op::kRemove, base::Failure::kAccessDenied);
  const ProgramEnd end = run(dir_.file("arcs") + "\r");
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(out_, answered() + kClosing);
  // The blank before each CR LF comes from the description: the end of a description line is
  // collected as a blank, so first becomes "first ".
  EXPECT_EQ(support::read_file(arcs("listabbs.txt")), "A.ZIP first \r\nB.ZIP first \r\n");
  EXPECT_TRUE(support::exists(arcs("file_id.diz")));
  EXPECT_TRUE(support::exists(arcs("listazip.dat")));
}

// A command that cannot be started ends the run with a message chosen by the failure: lack of
// memory gives Out of memory, the other two give Illegal function call. What was listed before it
// stays.
TEST_F(ListingProgram, InterpreterThatCannotStartIsUntrapped) {
  const struct {
    const char* what;
    std::string failing_line;  // the command whose interpreter fails to start
    base::Failure failure;
    std::string out_after_reply;
    std::string listing;
  } kCases[] = {
      {"list command, no such interpreter", "listazip.bat", base::Failure::kFileNotFound,
       support::untrapped_report("Illegal function call", steps::kRunListCommand), ""},
      {"list command, no memory", "listazip.bat", base::Failure::kNotEnoughMemory,
       support::untrapped_report("Out of memory", steps::kRunListCommand), ""},
      {"extractor", "pkunzip B.ZIP file_id.diz", base::Failure::kOther,
       support::untrapped_report("Illegal function call", steps::kRunExtractor), "A.ZIP a \r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    std::filesystem::create_directory(dir.file("arcs"));
    support::FaultyFileSystem fs;
    support::ScriptedProcesses processes;
    processes.script = [&](const std::string& line) {
      // This comes first so that a failing command leaves no file behind. In the extractor case
      // A.ZIP is described and listed, B.ZIP fails to start, and C.ZIP is not reached.
      if (line == c.failing_line) return base::CommandEnd{c.failure, 0};
      if (line == "listazip.bat") support::write_file("listazip.dat", "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
      if (line == "pkunzip A.ZIP file_id.diz") support::write_file("file_id.diz", "a");
      return base::CommandEnd{};
    };
    std::string out;
    const ProgramEnd end = run_over(fs, processes, dir.file("arcs") + "\r", out);
    EXPECT_EQ(end.status, base::kExitFailure);
    EXPECT_EQ(out, support::answered_prompt(dir.file("arcs")) + c.out_after_reply);
    // An empty listing stands for no listing file at all, not for a file of no bytes: the list
    // command fails before the listing is created.
    if (c.listing.empty()) {
      EXPECT_FALSE(support::exists(dir.file("arcs/listabbs.txt")));
    } else {
      EXPECT_EQ(support::read_file(dir.file("arcs/listabbs.txt")), c.listing);
    }
  }
}

TEST_F(ListingProgram, EndSignalBetweenArchivesKeepsTheLinesWritten) {
  processes_.play("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n", {{"A.ZIP", "a"}, {"B.ZIP", "b"}, {"C.ZIP", "c"}});
  int checks = 0;
  const ProgramEnd end = run(dir_.file("arcs") + "\r", [&] {
    // The third check falls after the lines of A.ZIP and B.ZIP are written and before the
    // extractor for C.ZIP starts, as the commands recorded below show.
    if (++checks == 3) throw base::EndSignal{SIGTERM};
  });
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_EQ(out_, answered());
  EXPECT_EQ(support::read_file(arcs("listabbs.txt")), "A.ZIP a \r\nB.ZIP b \r\n");
  EXPECT_EQ(processes_.lines, (std::vector<std::string>{"listazip.bat", "pkunzip A.ZIP file_id.diz",
                                                        "pkunzip B.ZIP file_id.diz"}));
  EXPECT_FALSE(support::exists(arcs("file_id.diz")));
  // The end signal skips the normal clean-up of the list file, while the description of the last
  // archive is already gone.
  EXPECT_TRUE(support::exists(arcs("listazip.dat")));
}

TEST_F(ListingProgram, EndSignalDuringAnExtractorRemovesItsDescription) {
  processes_.script = [](const std::string& line) {
    if (line == "listazip.bat") support::write_file("listazip.dat", "A.ZIP\r\nB.ZIP\r\n");
    if (line == "pkunzip A.ZIP file_id.diz") support::write_file("file_id.diz", "a");
    if (line == "pkunzip B.ZIP file_id.diz") {
      support::write_file("file_id.diz", "b");
      // The extractor has written its description by the time it reports the signal, so B.ZIP
      // could be listed. The run must drop it all the same, since an extractor cut short may have
      // written just a part.
      return base::CommandEnd{base::Failure::kNone, SIGHUP};
    }
    return base::CommandEnd{};
  };
  const ProgramEnd end = run(dir_.file("arcs") + "\r");
  EXPECT_EQ(end.signal, SIGHUP);
  EXPECT_EQ(support::read_file(arcs("listabbs.txt")), "A.ZIP a \r\n");
  EXPECT_FALSE(support::exists(arcs("file_id.diz")));
}

// An interrupted command ends the run after it, as an end signal does, but
// with the exit status of an interruption: no line for the archive whose
// extractor was interrupted, its description removed, the earlier lines kept.
TEST_F(ListingProgram, InterruptedCommandEndsTheRunWithInterruptedStatus) {
  const struct {
    const char* what;
    std::string interrupted_line;
    std::string listing;  // empty: no listing file
  } kCases[] = {
      {"the list command", "listazip.bat", ""},
      {"an extractor", "pkunzip B.ZIP file_id.diz", "A.ZIP a \r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    std::filesystem::create_directory(dir.file("arcs"));
    support::FaultyFileSystem fs;
    support::ScriptedProcesses processes;
    processes.script = [&](const std::string& line) {
      if (line == "listazip.bat") support::write_file("listazip.dat", "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
      // Position 8 is the first letter of the archive's name, right after "pkunzip ". The
      // interrupted extractor for B.ZIP thus leaves a description, which the run has to remove.
      if (line.starts_with("pkunzip ")) support::write_file("file_id.diz", line.substr(8, 1) == "A" ? "a" : "b");
      base::CommandEnd end;
      // The list command writes its complete list even when it is the interrupted one, so the run
      // must stop because of this flag and not for want of archives.
      end.interrupted = line == c.interrupted_line;
      return end;
    };
    std::string out;
    const ProgramEnd end = run_over(fs, processes, dir.file("arcs") + "\r", out);
    EXPECT_EQ(end.status, host::kExitInterrupted);
    // An interruption is told by the status alone. The signal field stays 0, unlike after an end
    // signal.
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(out, support::answered_prompt(dir.file("arcs"))) << "no closing screen";
    EXPECT_EQ(processes.lines.back(), c.interrupted_line) << "nothing runs after it";
    if (c.listing.empty()) {
      EXPECT_FALSE(support::exists(dir.file("arcs/listabbs.txt")));
    } else {
      EXPECT_EQ(support::read_file(dir.file("arcs/listabbs.txt")), c.listing);
    }
    EXPECT_FALSE(support::exists(dir.file("arcs/file_id.diz")));
  }
}

}  // namespace
}  // namespace listing
