// Calls of our own extractor handed to the resident one: each must end as
// the same call started afresh ends (the files written, the bytes on
// standard error, the exit status), whatever the archive and its name; a
// resident killed at any point of a call ends that call as a killed
// process and leaves no temporary file; its memory stays flat over many
// calls; and a program that is not the tool directory's extractor is never
// served. The host's processes are driven here directly, as the shell's
// commands drive them; whole runs of build/rotulix close the file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive_writers/arj_writer.h"
#include "archive_writers/rar_writer.h"
#include "archive_writers/zip_writer.h"
#include "host/posix/extractor_protocol.h"
#include "host/posix/posix_processes.h"
#include "support/archive_maker.h"
#include "support/hostile_names.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"
#include "support/tool_run.h"

namespace {

using archive_writers::ArjMember;
using archive_writers::RarMember;
using archive_writers::ZipMember;

const std::string kDiz = "\xC9\xCD\xBB Utilidades BBS\r\n\xC8\xCD\xBC varias\r\n";

// This process's standard error sent to a file while it lives: the
// resident and every fresh process inherit it, so both write there.
class CapturedStderr {
 public:
  CapturedStderr() {
    saved_ = ::dup(2);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    ::dup2(fd_, 2);
  }
  ~CapturedStderr() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(fd_);
  }
  // What was written since the last take.
  std::string take() {
    const std::string all = support::read_file(path_);
    std::string out = all.substr(std::min(taken_, all.size()));
    taken_ = all.size();
    return out;
  }

 private:
  support::ScratchDir dir_;
  std::string path_ = dir_ / "stderr";
  int saved_ = -1, fd_ = -1;
  std::size_t taken_ = 0;
};

// The host's processes with the resident on or off: ROTULIX_RESIDENT is
// read at their first call of an extractor, so it is set for this object's life.
class Processes {
 public:
  explicit Processes(bool resident) {
    ::setenv("ROTULIX_RESIDENT", resident ? "1" : "0", 1);
    processes_ = std::make_unique<host::PosixProcesses>();
  }
  ~Processes() {
    processes_.reset();
    ::unsetenv("ROTULIX_RESIDENT");
  }
  host::PosixProcesses& operator*() { return *processes_; }
  host::PosixProcesses* operator->() { return processes_.get(); }

 private:
  std::unique_ptr<host::PosixProcesses> processes_;
};

// The environment Rotulix gives its commands: the tool directory first.
std::vector<std::string> command_env(const std::string& first = ROTULIX_TOOL_DIR) {
  return {"PATH=" + first + ":/usr/bin:/bin", "LANG=C", "HOME=/nonexistent"};
}

std::string file_bytes(const std::string& path) { return support::read_file(path); }

// Archives of every kind the extractor meets: sound ones of each format and
// method, the description in every case and place or missing, and damaged,
// hostile and foreign ones.
std::vector<std::pair<std::string, std::string>> archive_fixtures(const std::string& scratch) {
  std::vector<std::pair<std::string, std::string>> out;
  auto zip = [&](const char* label, std::vector<ZipMember> members) {
    out.emplace_back(label, archive_writers::zip_archive(members));
  };
  zip("zip stored", {{"README", "hola"}, {"FILE_ID.DIZ", kDiz}});
  zip("zip deflated", {{"file_id.diz", kDiz, ZipMember::Method::kDeflate}});
  zip("zip in a folder", {{"docs/File_Id.Diz", kDiz, ZipMember::Method::kDeflate}});
  zip("zip shrunk", {{"FILE_ID.DIZ", kDiz, ZipMember::Method::kShrink}});
  zip("zip imploded", {{"FILE_ID.DIZ", kDiz, ZipMember::Method::kImplode}});
  zip("zip reduced", {{"FILE_ID.DIZ", kDiz, ZipMember::Method::kReduce}});
  zip("zip without a description", {{"LEEME.TXT", "nada"}});
  ZipMember bad{"FILE_ID.DIZ", kDiz};
  bad.bad_crc = true;
  zip("zip with a wrong CRC", {bad});
  ZipMember link{"file_id.diz", "/etc/passwd"};
  link.symlink = true;
  zip("zip whose description is a link", {link});
  zip("zip climbing out", {{"../FILE_ID.DIZ", kDiz}});
  ZipMember utf8{"d\xC3\xADr/FILE_ID.DIZ", kDiz};
  utf8.utf8 = true;
  zip("zip with UTF-8 names", {utf8});
  zip("zip bomb", {archive_writers::zero_bomb("FILE_ID.DIZ", 1u << 30)});
  const std::string sound = archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz, ZipMember::Method::kDeflate}});
  out.emplace_back("zip cut short", sound.substr(0, sound.size() / 2));

  out.emplace_back("rar 4", archive_writers::rar4_archive({{"MUSICA/File_Id.Diz", kDiz}}));
  out.emplace_back("rar 5", archive_writers::rar5_archive({{"FILE_ID.DIZ", kDiz}}));
  RarMember packed{"FILE_ID.DIZ", kDiz};
  packed.packed = archive_writers::rar29_literals(kDiz);
  packed.unpack_version = 29;
  out.emplace_back("rar 4 compressed", archive_writers::rar4_archive({packed}));
  RarMember rar_bad{"FILE_ID.DIZ", kDiz};
  rar_bad.bad_crc = true;
  out.emplace_back("rar 5 with a wrong CRC", archive_writers::rar5_archive({rar_bad}));
  RarMember locked{"FILE_ID.DIZ", kDiz};
  locked.encrypted = true;
  out.emplace_back("rar 4 encrypted", archive_writers::rar4_archive({locked}));
  RarMember folder{"file_id.diz", ""};
  folder.kind = RarMember::Kind::kFolder;
  out.emplace_back("rar 5 with a folder of that name", archive_writers::rar5_archive({folder}));

  out.emplace_back("arj", archive_writers::arj_archive({{"FILE_ID.DIZ", kDiz}}));
  ArjMember arj_bad{"FILE_ID.DIZ", kDiz};
  arj_bad.bad_crc = true;
  out.emplace_back("arj with a wrong CRC", archive_writers::arj_archive({arj_bad}));
  out.emplace_back("arj without a description", archive_writers::arj_archive({{"LEEME.TXT", "nada"}}));

  // The packaged writers: a compressed ARJ goes to the packaged reader.
  const std::string made_zip = scratch + "/made.zip", made_arj = scratch + "/made.arj";
  support::make_archive(support::ArchiveKind::kZip, made_zip, {{"GALAXIA.EXE", "MZ"}, {"FILE_ID.DIZ", kDiz}});
  support::make_archive(support::ArchiveKind::kArj, made_arj, {{"file_id.diz", kDiz + kDiz + kDiz}});
  out.emplace_back("zip by zip", file_bytes(made_zip));
  out.emplace_back("arj by arj", file_bytes(made_arj));

  out.emplace_back("empty file", "");
  out.emplace_back("not an archive", "MZ\x90\0 just a program");
  return out;
}

// What one call left: its end, its standard error, and every file in its
// directory but the archive, with its bytes.
struct CallResult {
  base::CommandEnd end;
  std::string err;
  std::map<std::string, std::string> files;
};

bool same_end(const base::CommandEnd& a, const base::CommandEnd& b) {
  return a.start_failure == b.start_failure && a.end_signal == b.end_signal && a.interrupted == b.interrupted &&
         a.status == b.status && a.output_not_written == b.output_not_written;
}

std::string describe(const CallResult& r) {
  std::ostringstream s;
  s << "status " << r.end.status << (r.end.interrupted ? " interrupted" : "")
    << (r.end.output_not_written ? " not-written" : "") << ", stderr " << testing::PrintToString(r.err) << ", files";
  for (const auto& [name, bytes] : r.files) s << " " << testing::PrintToString(name) << "=" << bytes.size();
  return s.str();
}

// The children of this process serving as a resident extractor, seen from
// outside: their command lines name the serving mode.
std::vector<pid_t> serving_children() {
  std::vector<pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return out;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat_file("/proc/" + std::string(e->d_name) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent != ::getpid() || state == 'Z') continue;
    const std::string cmdline = support::read_file("/proc/" + std::string(e->d_name) + "/cmdline");
    if (cmdline.find(host::kServeArgument) != std::string::npos) out.push_back(pid);
  }
  ::closedir(proc);
  return out;
}

long resident_rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

class ResidentExtractor : public testing::Test {
 protected:
  // Runs words in `dir` through `processes`, then takes what it left.
  CallResult call(host::PosixProcesses& processes, const std::string& dir, const std::vector<std::string>& words,
                  const std::string& archive_name) {
    CallResult r;
    {
      support::CurrentDirectory in(dir);
      r.end = processes.run_simple_command(words, command_env());
    }
    r.err = err_.take();
    for (const std::string& name : support::list_dir(dir)) {
      if (name != archive_name) r.files[name] = file_bytes(dir + "/" + name);
    }
    return r;
  }

  support::ScratchDir scratch_;
  CapturedStderr err_;
};

// Every hostile name, every fixture, with and without a stale description
// in another spelling: the resident's calls leave what fresh starts leave.
TEST_F(ResidentExtractor, EveryNameAndArchiveGivesWhatAFreshStartGives) {
  const auto fixtures = archive_fixtures(scratch_.path());
  const std::vector<support::Case> cases = support::make_cases(29, 360, /*list_file=*/false);
  const char* const kStale[] = {nullptr, "File_ID.diz", "FILE_ID.DIZ", "file_id.diz"};
  auto run_all = [&](bool resident) {
    Processes processes(resident);
    std::vector<CallResult> results;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const support::Case& c = cases[i];
      const std::string dir = scratch_ / ((resident ? "resident-" : "fresh-") + std::to_string(i % 40));
      std::filesystem::create_directories(dir);
      for (const std::string& name : support::list_dir(dir)) std::filesystem::remove(dir + "/" + name);
      support::write_file(dir + "/" + c.name, fixtures[i % fixtures.size()].second);
      if (const char* stale = kStale[i % std::size(kStale)]) support::write_file(dir + "/" + stale, "stale");
      std::vector<std::string> words{c.x->program};
      words.insert(words.end(), c.x->args_before.begin(), c.x->args_before.end());
      words.push_back(c.name);
      words.push_back(i % 7 == 6 ? "FILE_ID.DIZ" : "file_id.diz");
      results.push_back(call(*processes, dir, words, c.name));
    }
    EXPECT_EQ(serving_children().size(), resident ? 1u : 0u);
    return results;
  };
  const std::vector<CallResult> fresh = run_all(false);
  const std::vector<CallResult> served = run_all(true);
  ASSERT_EQ(fresh.size(), served.size());
  int described = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE(fixtures[i % fixtures.size()].first + " as " + testing::PrintToString(cases[i].name));
    EXPECT_TRUE(same_end(fresh[i].end, served[i].end) && fresh[i].err == served[i].err &&
                fresh[i].files == served[i].files)
        << "fresh: " << describe(fresh[i]) << "\nresident: " << describe(served[i]);
    described += fresh[i].end.status == 0 ? 1 : 0;
  }
  // The fixtures are no refusals alone: a good share of the calls extract.
  EXPECT_GT(described, 30);
}

// SIGKILL at random points of calls: each call ends as a killed process's
// or, when the kill came after it, as it would have; no temporary file is
// ever left; and the next call is served by a new resident. Beside two small
// archives, one whose description takes milliseconds to inflate and write:
// on a machine so busy that a killer's wake-up comes later than a whole
// small call, its kills still land inside the call.
TEST_F(ResidentExtractor, AKillDuringACallEndsItAsAKilledProcessAndTheNextIsServed) {
  Processes processes(true);
  const std::string dir = scratch_ / "arcs";
  std::filesystem::create_directories(dir);
  std::string large;  // within the 1 MiB a description is cut to
  while (large.size() + kDiz.size() <= 1 << 20) large += kDiz;
  const std::map<std::string, std::string> described = {
      {"DEFLATE.ZIP", kDiz}, {"PACKED.ARJ", kDiz + kDiz}, {"LARGE.ZIP", large}};
  support::make_archive(support::ArchiveKind::kArj, dir + "/PACKED.ARJ", {{"file_id.diz", kDiz + kDiz}});
  support::write_file(dir + "/DEFLATE.ZIP",
                      archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz, ZipMember::Method::kDeflate}}));
  support::write_file(dir + "/LARGE.ZIP",
                      archive_writers::zip_archive({{"FILE_ID.DIZ", large, ZipMember::Method::kDeflate}}));
  auto words_for = [](const std::string& archive) {
    return archive.ends_with(".ARJ") ? std::vector<std::string>{"arj", "e", archive, "file_id.diz"}
                                     : std::vector<std::string>{"pkunzip", archive, "file_id.diz"};
  };
  auto expect_only_archives_and = [&](bool description) {
    std::vector<std::string> want = {"DEFLATE.ZIP", "LARGE.ZIP", "PACKED.ARJ"};
    if (description) want.push_back("file_id.diz");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(support::list_dir(dir), want) << "a temporary file or something else was left";
  };
  // How long a call of each archive takes here, to draw the kills over its
  // whole length: the last 9 calls that started no resident, measured again
  // as the test goes, so that the kills follow calls that grow longer on a
  // machine that gets busier meanwhile.
  std::map<std::string, std::vector<long>> micros;
  auto timed_call = [&](const std::string& archive) {
    const pid_t before = processes->resident_pid();
    const auto t0 = std::chrono::steady_clock::now();
    CallResult result = call(*processes, dir, words_for(archive), "");
    const auto took = std::chrono::steady_clock::now() - t0;
    if (before > 0 && processes->resident_pid() == before) {
      std::vector<long>& recent = micros[archive];
      if (recent.size() == 9) recent.erase(recent.begin());
      recent.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    }
    return result;
  };
  for (int i = 0; i < 10; ++i) {
    for (const auto& [archive, description] : described) {
      ASSERT_EQ(timed_call(archive).end.status, 0) << archive;
      std::filesystem::remove(dir + "/file_id.diz");
    }
  }
  auto span_of = [&](const std::string& archive) {
    std::vector<long> recent = micros[archive];
    std::sort(recent.begin(), recent.end());
    return std::max(recent[recent.size() / 2] * 3 / 2, 50L);
  };

  std::mt19937 rng(20261221);
  int killed_during = 0;
  // 90 rounds, and more while fewer than 11 kills have landed inside a call:
  // on a crowded machine a killer may wake only after its call has ended.
  for (int round = 0; round < 90 || (killed_during <= 10 && round < 900); ++round) {
    auto it = described.begin();
    std::advance(it, rng() % described.size());
    const auto& [archive, description] = *it;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + archive);
    const pid_t resident = processes->resident_pid();
    ASSERT_GT(resident, 0);
    const auto delay = std::chrono::microseconds(static_cast<long>(rng() % static_cast<unsigned>(span_of(archive))));
    // As Rotulix does once it has read a description.
    std::filesystem::remove(dir + "/file_id.diz");
    std::thread killer([resident, delay] {
      std::this_thread::sleep_for(delay);
      ::kill(resident, SIGKILL);
    });
    const CallResult killed = call(*processes, dir, words_for(archive), "");
    killer.join();
    if (killed.end.status == 128 + SIGKILL) {
      ++killed_during;
      EXPECT_FALSE(killed.end.interrupted);
      EXPECT_EQ(killed.end.end_signal, 0);
      // The description is there whole or not at all.
      if (killed.files.count("file_id.diz") != 0) {
        EXPECT_TRUE(killed.files.at("file_id.diz") == description) << killed.files.at("file_id.diz").size() << " bytes";
      }
      expect_only_archives_and(killed.files.count("file_id.diz") != 0);
    } else {
      EXPECT_EQ(killed.end.status, 0) << killed.err;
      expect_only_archives_and(true);
    }
    std::filesystem::remove(dir + "/file_id.diz");
    const CallResult next = timed_call(archive);
    EXPECT_EQ(next.end.status, 0) << next.err;
    const std::string got = next.files.count("file_id.diz") ? next.files.at("file_id.diz") : "";
    EXPECT_TRUE(got == description) << got.size() << " bytes";
    expect_only_archives_and(true);
    EXPECT_NE(processes->resident_pid(), -1);
  }
  // Most kills land inside a call: the timing is drawn over its length.
  EXPECT_GT(killed_during, 10);
  EXPECT_EQ(serving_children().size(), 1u);
}

// 100,000 calls to one resident: its memory over the last 10,000 is what it
// was over the first 10,000. Under the sanitizers, whose calls are many
// times slower and which check the resident's leaks at its end, a fifth.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr int kManyCalls = kSanitized ? 20'000 : 100'000;

TEST_F(ResidentExtractor, MemoryStaysFlatOverAHundredThousandCalls) {
  Processes processes(true);
  const std::string dir = scratch_ / "arcs";
  std::filesystem::create_directories(dir);
  support::write_file(dir + "/GALAXIA.ZIP",
                      archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz, ZipMember::Method::kDeflate}}));
  const std::vector<std::string> words = {"pkunzip", "GALAXIA.ZIP", "file_id.diz"};
  std::vector<std::string> env = command_env();
  // The sanitizer keeps freed memory aside, up to 256 MiB, before it reuses
  // it: that grows any program's memory by itself. Kept to 1 MiB here, so
  // what is measured is the resident's own.
  if (kSanitized) env.push_back("ASAN_OPTIONS=quarantine_size_mb=1");
  support::CurrentDirectory in(dir);
  constexpr int kCalls = kManyCalls, kSample = kManyCalls / 100, kWindow = kManyCalls / 10;
  long first_peak = 0, last_peak = 0;
  pid_t resident = -1;
  for (int i = 1; i <= kCalls; ++i) {
    const base::CommandEnd end = processes->run_simple_command(words, env);
    if (end.status != 0) FAIL() << "call " << i << " ended with " << end.status;
    if (i == 1) resident = processes->resident_pid();
    if (i % kSample != 0) continue;
    const long rss = resident_rss_kib(resident);
    if (i <= kWindow) first_peak = std::max(first_peak, rss);
    if (i > kCalls - kWindow) last_peak = std::max(last_peak, rss);
  }
  EXPECT_EQ(processes->resident_pid(), resident) << "one resident serves every call";
  EXPECT_EQ(file_bytes(dir + "/file_id.diz"), kDiz);
  EXPECT_GT(first_peak, 0);
  EXPECT_LE(last_peak, first_peak + 256) << "KiB: first " << first_peak << ", last " << last_peak;
  RecordProperty("resident_rss_kib_first", static_cast<int>(first_peak));
  RecordProperty("resident_rss_kib_last", static_cast<int>(last_peak));
}

// Another pkunzip first on the PATH, or no tool directory: the program the
// PATH names runs, started afresh, and no resident is ever started.
TEST_F(ResidentExtractor, OnlyTheToolDirectorysOwnExtractorIsServed) {
  const std::string dir = scratch_ / "arcs";
  const std::string other = scratch_ / "other";
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(other);
  std::filesystem::create_symlink(ARG_RECORDER, other + "/pkunzip");
  support::write_file(dir + "/A.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", kDiz}}));
  {
    Processes processes(true);
    const std::string record = scratch_ / "record";
    std::vector<std::string> env = command_env(other + ":" + ROTULIX_TOOL_DIR);
    env.push_back("RECORD=" + record);
    support::CurrentDirectory in(dir);
    processes->run_simple_command({"pkunzip", "A.ZIP", "file_id.diz"}, env);
    EXPECT_NE(file_bytes(record).find("A.ZIP"), std::string::npos) << "the other pkunzip ran";
    EXPECT_FALSE(support::exists(dir + "/file_id.diz"));
    EXPECT_TRUE(serving_children().empty());
  }
  {
    // Our own extractor found on the PATH, but no tool directory to vouch for it.
    class NoToolDirectory : public host::PosixProcesses {
     public:
      std::optional<std::string> tool_directory() override { return std::nullopt; }
    } processes;
    support::CurrentDirectory in(dir);
    const base::CommandEnd end = processes.run_simple_command({"pkunzip", "A.ZIP", "file_id.diz"}, command_env());
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(file_bytes(dir + "/file_id.diz"), kDiz);
    EXPECT_TRUE(serving_children().empty());
  }
}

// Whole runs of build/rotulix: with the resident and with fresh processes
// the listing is the same, and once the run has ended no resident is left.
TEST(ResidentExtractorRun, AWholeRunListsAsFreshStartsDoAndLeavesNoResident) {
  support::ScratchDir scratch;
  const std::string area = scratch / "files";
  std::filesystem::create_directories(area);
  support::make_archive(support::ArchiveKind::kZip, area + "/GALAXIA.ZIP", {{"FILE_ID.DIZ", kDiz}});
  support::make_archive(support::ArchiveKind::kArj, area + "/UTILES.ARJ", {{"file_id.diz", kDiz}});
  support::make_archive(support::ArchiveKind::kRar5, area + "/textos.rar", {{"FILE_ID.DIZ", kDiz}});
  support::make_archive(support::ArchiveKind::kZip, area + "/SINDESC.ZIP", {{"LEEME.TXT", "hola"}});
  const std::string mark = "ROTULIX_TEST_MARK=" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
  auto run = [&](const char* resident) {
    support::RunOptions o;
    o.env = support::env_with_path("/usr/bin:/bin");
    o.env.push_back(std::string("ROTULIX_RESIDENT=") + resident);
    o.env.push_back(mark);
    o.input = area + "\r\n";
    o.deadline = std::chrono::seconds(60);
    const support::RunResult r = support::run_program({ROTULIX_BINARY}, o);
    EXPECT_TRUE(r.exited && r.exit_status == 0) << r.err;
    const std::string listing = file_bytes(area + "/listabbs.txt");
    std::filesystem::remove(area + "/listabbs.txt");
    return std::make_pair(r, listing);
  };
  const auto [fresh, fresh_listing] = run("0");
  const auto [served, served_listing] = run("1");
  EXPECT_EQ(served_listing, fresh_listing);
  EXPECT_EQ(served.out, fresh.out);
  EXPECT_EQ(served.err, fresh.err);
  EXPECT_NE(served_listing.find("GALAXIA.ZIP"), std::string::npos);
  // No process of the run's marked environment serves any more.
  auto marked_residents = [&] {
    int found = 0;
    DIR* proc = ::opendir("/proc");
    while (const dirent* e = proc != nullptr ? ::readdir(proc) : nullptr) {
      if (std::atoi(e->d_name) <= 0) continue;
      const std::string base = "/proc/" + std::string(e->d_name);
      const std::string environ_bytes = support::read_file(base + "/environ");
      if (environ_bytes.find(mark) != std::string::npos &&
          support::read_file(base + "/cmdline").find(host::kServeArgument) != std::string::npos) {
        ++found;
      }
    }
    if (proc != nullptr) ::closedir(proc);
    return found;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (marked_residents() != 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(marked_residents(), 0);
}

}  // namespace
