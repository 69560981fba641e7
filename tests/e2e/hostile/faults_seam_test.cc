// Faults injected at the host seam into whole runs of the listing builder
// over the real file module: a read answered with EIO in the list file and
// in a description, and a disk that fills up part-way through the listing.
// The run must end with the failure's report, keep in the listing every
// whole line the disk took, in order, and no part of a line, and free the
// file's number so that the end of the run reports nothing more. These hold on any machine,
// also where a small file system cannot be mounted for real.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/console.h"
#include "base/machine.h"
#include "listing/program.h"
#include "base/run_end.h"
#include "listing/steps.h"
#include "support/fake_display.h"
#include "support/faulty_file_system.h"
#include "support/memory_host.h"
#include "support/run_report.h"
#include "support/scripted_processes.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace {

namespace steps = listing::steps;
using base::Failure;

struct RunOutcome {
  listing::ProgramEnd end;
  std::string out;
  std::string listing;
};

RunOutcome run(support::FaultyFileSystem& disk, support::ScriptedProcesses& processes, const support::TempDir& dir) {
  const std::string arcs = dir.file("arcs");
  std::filesystem::create_directory(arcs);
  support::FakeStreams streams(false, false, arcs + "\r");
  base::Console console(nullptr, nullptr, streams);
  RunOutcome r;
  {
    base::Machine files(disk, processes, console);
    support::PlayedEnds ends;
    r.end = listing::run_program(console, files, ends);
  }
  r.out = streams.output();
  r.listing = support::read_file(arcs + "/listabbs.txt");
  return r;
}

TEST(FaultsSeam, EioOnAReadEndsTheRunWithDeviceIoErrorKeepingEarlierLines) {
  // The list's first block is exactly 512 bytes, so the second read of the
  // list file comes at the end-of-file test after its last name.
  const std::string first_block = "A.ZIP\r\n" + std::string(503, 'R') + "\r\n";
  const struct {
    const char* what;
    std::string file;
    int opening, read;
    base::Location where;
    int extractor_runs;
  } kCases[] = {
      {"in the list file", "listazip.dat", 1, 2, steps::kListAtEnd, 1},
      {"in the second description", "file_id.diz", 2, 1, steps::kDescriptionAtEnd, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    support::FaultyFileSystem disk;
    disk.fail_read(c.file, c.opening, c.read, Failure::kDeviceIo);
    support::ScriptedProcesses processes;
    processes.play(first_block + "B.ZIP\r\nC.ZIP\r\n",
                   {{"A.ZIP", "first\r\n"}, {"B.ZIP", "second\r\n"}, {"C.ZIP", "third\r\n"}});
    const RunOutcome r = run(disk, processes, dir);
    EXPECT_EQ(r.end.status, base::kExitFailure);
    EXPECT_EQ(r.out, support::answered_prompt(dir.file("arcs")) + support::untrapped_report("Device I/O error", c.where));
    EXPECT_EQ(r.listing, "A.ZIP first \r\n");
    EXPECT_EQ(processes.extractor_runs(), c.extractor_runs);
  }
}

TEST(FaultsSeam, DiskFullPartWayKeepsEveryWholeLineAndNoPartOfOne) {
  support::TempDir dir;
  support::FaultyFileSystem disk;
  disk.room("listabbs.txt", 1000);  // three lines of 310 bytes, and part of a fourth
  support::ScriptedProcesses processes;
  std::string list, whole;
  std::map<std::string, std::string> descriptions;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "A" + std::to_string(i) + ".ZIP";
    list += name + "\r\n";
    const std::string text(300, static_cast<char>('a' + i));
    descriptions[name] = text + "\r\n";
    whole += name + " " + text + " \r\n";
  }
  processes.play(list, descriptions);
  const RunOutcome r = run(disk, processes, dir);
  EXPECT_EQ(r.end.status, base::kExitFailure);
  // One report: the number was freed, so the files closed at the end of the
  // run have nothing left to write.
  EXPECT_EQ(r.out, support::answered_prompt(dir.file("arcs")) + support::untrapped_report("Disk full", steps::kWriteListingLine));
  EXPECT_EQ(r.listing, whole.substr(0, 3 * 310));
  EXPECT_TRUE(support::exists(dir.file("arcs/listazip.dat"))) << "Finish did not run";
}

}  // namespace
