// Faults injected at the host seam into whole runs of the listing builder
// over the real file module: a read answered with EIO in the list file and
// in a description, and a disk that fills up part-way through a write of
// the listing. The run must end with the failure's report, keep in the
// listing every byte the disk took, in order, and free the file's number so
// that the end of the run reports nothing more. These hold on any machine,
// also where a small file system cannot be mounted for real.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/console.h"
#include "base/files.h"
#include "host/posix_file_system.h"
#include "listing/program.h"
#include "base/run_end.h"
#include "listing/steps.h"
#include "support/fake_display.h"
#include "support/run_report.h"
#include "support/temp_dir.h"

namespace {

namespace steps = listing::steps;
using base::Failure;

std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real file system, with one read of one file answered with EIO, and
// the listing file on a "disk" that holds only so many bytes.
class FaultyDisk : public host::PosixFileSystem {
 public:
  std::string eio_file;        // the last part of the name whose read fails
  int eio_on_opening = 1;      // ... when opened for the n-th time
  int eio_on_read = 1;         // ... on its n-th read
  std::size_t listing_room = SIZE_MAX;

  Failure open_read(const std::string& path, base::Handle& out) override {
    const Failure f = PosixFileSystem::open_read(path, out);
    if (f == Failure::kNone) {
      Track& t = tracks_[out] = Track{last_part(path)};
      if (t.name == eio_file) t.opening = ++openings_[t.name];
    }
    return f;
  }
  Failure open_read_write(const std::string& path, base::Handle& out) override {
    const Failure f = PosixFileSystem::open_read_write(path, out);
    if (f == Failure::kNone) tracks_[out] = Track{last_part(path)};
    return f;
  }
  Failure create_file(const std::string& path, base::Handle& out) override {
    const Failure f = PosixFileSystem::create_file(path, out);
    if (f == Failure::kNone) tracks_[out] = Track{last_part(path)};
    return f;
  }
  Failure read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) override {
    Track& t = tracks_[h];
    if (t.name == eio_file && t.opening == eio_on_opening && ++t.reads == eio_on_read) return Failure::kDeviceIo;
    return PosixFileSystem::read(h, buffer, size, got);
  }
  Failure write(base::Handle h, const char* buffer, std::size_t size) override {
    if (tracks_[h].name != "listabbs.txt") return PosixFileSystem::write(h, buffer, size);
    // A short write: what fits is stored, then the disk is full.
    const std::size_t fits = std::min(size, listing_room - std::min(listing_room, stored_));
    if (fits > 0) {
      const Failure f = PosixFileSystem::write(h, buffer, fits);
      if (f != Failure::kNone) return f;
      stored_ += fits;
    }
    return fits == size ? Failure::kNone : Failure::kDiskFull;
  }
  Failure close(base::Handle h) override {
    tracks_.erase(h);
    return PosixFileSystem::close(h);
  }

 private:
  struct Track {
    std::string name;
    int opening = 0;
    int reads = 0;
  };
  std::map<base::Handle, Track> tracks_;
  std::map<std::string, int> openings_;
  std::size_t stored_ = 0;
};

// The interpreter, played in-process: the list command writes the list;
// each extractor writes its archive's description.
class ScriptedProcesses : public base::Processes {
 public:
  std::string list;
  std::map<std::string, std::string> descriptions;
  int extractor_runs = 0;

  std::vector<std::string> environment() override { return {"COMSPEC=/stand-in/interpreter"}; }
  std::optional<std::string> tool_directory() override { return std::nullopt; }
  std::optional<std::string> executable_directory() override { return std::nullopt; }
  base::CommandEnd run_and_wait(const std::vector<std::string>& argv, const std::vector<std::string>&) override {
    const std::string line = argv.size() == 3 ? argv[2] : "";
    if (line == "listazip.bat") {
      support::put_file("listazip.dat", list);
      return {};
    }
    ++extractor_runs;
    for (const auto& [name, bytes] : descriptions) {
      if (line == "pkunzip " + name + " file_id.diz") support::put_file("file_id.diz", bytes);
    }
    return {};
  }
};

struct RunOutcome {
  listing::ProgramEnd end;
  std::string out;
  std::string listing;
};

RunOutcome run(FaultyDisk& disk, ScriptedProcesses& processes, const support::TempDir& dir) {
  const std::string arcs = dir.file("arcs");
  std::filesystem::create_directory(arcs);
  support::FakeStreams streams(false, false, arcs + "\r");
  base::Console console(nullptr, nullptr, streams);
  RunOutcome r;
  {
    base::Files files(disk, processes, console);
    r.end = listing::run_program(console, files, {});
  }
  r.out = streams.output();
  r.listing = support::file_bytes(arcs + "/listabbs.txt");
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
    FaultyDisk disk;
    disk.eio_file = c.file;
    disk.eio_on_opening = c.opening;
    disk.eio_on_read = c.read;
    ScriptedProcesses processes;
    processes.list = first_block + "B.ZIP\r\nC.ZIP\r\n";
    processes.descriptions = {{"A.ZIP", "first\r\n"}, {"B.ZIP", "second\r\n"}, {"C.ZIP", "third\r\n"}};
    const RunOutcome r = run(disk, processes, dir);
    EXPECT_EQ(r.end.status, base::kExitFailure);
    EXPECT_EQ(r.out, support::answered_prompt(dir.file("arcs")) + support::untrapped_report("Device I/O error", c.where));
    EXPECT_EQ(r.listing, "A.ZIP first \r\n");
    EXPECT_EQ(processes.extractor_runs, c.extractor_runs);
  }
}

TEST(FaultsSeam, DiskFullPartWayThroughAWriteKeepsWhatTheDiskTook) {
  support::TempDir dir;
  FaultyDisk disk;
  disk.listing_room = 1000;  // the second 512-byte block fits only in part
  ScriptedProcesses processes;
  std::string whole;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "A" + std::to_string(i) + ".ZIP";
    processes.list += name + "\r\n";
    const std::string text(300, static_cast<char>('a' + i));
    processes.descriptions[name] = text + "\r\n";
    whole += name + " " + text + " \r\n";
  }
  const RunOutcome r = run(disk, processes, dir);
  EXPECT_EQ(r.end.status, base::kExitFailure);
  // One report: the number was freed, so the files closed at the end of the
  // run have nothing left to write.
  EXPECT_EQ(r.out, support::answered_prompt(dir.file("arcs")) + support::untrapped_report("Disk full", steps::kWriteListingLine));
  EXPECT_EQ(r.listing, whole.substr(0, 1000));
  EXPECT_TRUE(support::exists(dir.file("arcs/listazip.dat"))) << "Finish did not run";
}

}  // namespace
