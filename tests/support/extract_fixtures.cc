/*
 * Runs the archive extractors as child processes in a scratch work directory and checks what they
 * leave there. SetUp() has to make that directory before run(), extract() or start() is used,
 * since the child begins in it. run() hands back a RunResult that expect_refused() can judge,
 * while start() returns a bare pid that child_named() can look under. path_without() and
 * stand_in() build directories to pass as the PATH.
 */
#include "support/extract_fixtures.h"

#include "archive_writers/little_endian.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace support {

int line_count(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The header gives the length as the bytes used in the last 512-byte page, then the number of
// pages: 1000 gives 488 and 2, and 1024 gives 0 and 2, where 0 means a full last page.
std::string dos_program(std::size_t size, const std::string& inside) {
  std::string p("MZ", 2);
  archive_writers::put16(p, size % 512);
  archive_writers::put16(p, static_cast<std::uint32_t>((size + 511) / 512));
  p += std::string(64 - p.size(), '\0');
  p += inside;
  // This cuts as well as pads: with a size below 64 plus the length of `inside`, the end of
  // `inside` is lost.
  p.resize(size, '\x90');
  return p;
}

void ExtractorFixture::SetUp() {
  ASSERT_EQ(::mkdir(work_.c_str(), 0755), 0);
  write_file(secret_, "secret\n");
}

RunResult ExtractorFixture::run(std::vector<std::string> words, const std::string& path) {
  words[0] = std::string(ROTULIX_TOOL_DIR) + "/" + words[0];
  RunOptions o;
  o.cwd = work_;
  o.env = env_with_path(path);
  return run_program(words, o);
}

RunResult ExtractorFixture::extract(ArchiveKind kind, const std::string& archive, const std::string& name,
                                    const std::string& path) {
  auto words = extractor_words(kind);
  words.push_back(archive);
  words.push_back(name);
  return run(words, path);
}

std::string ExtractorFixture::path_without(const std::vector<std::string>& programs) {
  const std::string bin = dir_ / "bin";
  // A directory left by an earlier call in the same test is emptied first, or programs named only
  // now would still be found through their old links.
  if (::mkdir(bin.c_str(), 0755) != 0) {
    for (const auto& f : list_dir(bin)) ::unlink((bin + "/" + f).c_str());
  }
  for (const char* dir : {"/usr/bin", "/bin"}) {
    for (const auto& name : list_dir(dir)) {
      // The name is skipped in both directories. Where both hold a name, the second symlink fails
      // and the link into /usr/bin stays.
      if (std::find(programs.begin(), programs.end(), name) != programs.end()) continue;
      ::symlink((std::string(dir) + "/" + name).c_str(), (bin + "/" + name).c_str());
    }
  }
  return bin;
}

std::string ExtractorFixture::stand_in(const std::string& name, const std::string& body) {
  const std::string bin = dir_ / "stand-ins";
  ::mkdir(bin.c_str(), 0755);
  write_file(bin + "/" + name, "#!/bin/sh\n" + body + "\n");
  ::chmod((bin + "/" + name).c_str(), 0755);
  return bin;
}

pid_t ExtractorFixture::start(std::vector<std::string> words, const std::string& path, bool core_allowed) {
  words[0] = std::string(ROTULIX_TOOL_DIR) + "/" + words[0];
  const std::string path_entry = "PATH=" + path;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit ends the child without running the test process's exit handlers or flushing its copied
    // output buffers.
    if (::chdir(work_.c_str()) != 0) ::_exit(126);
    if (core_allowed) {
      const struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
      ::setrlimit(RLIMIT_CORE, &unlimited);
    }
    char* envp[] = {const_cast<char*>(path_entry.c_str()), nullptr};
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  return pid;
}

pid_t ExtractorFixture::child_named(pid_t pid, const std::string& comm) {
  const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::chrono::steady_clock::now() < end;) {
    pid_t child = 0;
    std::istringstream(read_file(children)) >> child;
    // Until it executes its program, a forked child still carries its parent's command name, so a
    // mismatch means looking again. Only the first child listed is examined.
    if (child != 0 && read_file("/proc/" + std::to_string(child) + "/comm") == comm + "\n") return child;
    std::this_thread::yield();
  }
  return 0;
}

void ExtractorFixture::expect_refused(const RunResult& r, const std::string& archive, const std::string& reason) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_EQ(line_count(r.err), 1) << r.err;
  // An empty reason is found at position 0, so the default argument accepts whatever the line
  // says.
  EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  EXPECT_EQ(work_files(), std::vector<std::string>{archive});
}

}  // namespace support
