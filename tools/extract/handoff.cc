#include "handoff.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace extract {

namespace {

constexpr rlim_t kHandoffCpuSeconds = 60;

// An end signal that arrives while a hand-off runs. The packaged program sits
// in a session of its own, out of reach of a signal sent to our process
// group, so it is killed here before this process ends by the same signal.
volatile sig_atomic_t g_end_signal = 0;

void note_end_signal(int sig) { g_end_signal = sig; }

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

class EndSignalWatch {
 public:
  EndSignalWatch() {
    struct sigaction sa {};
    sa.sa_handler = note_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
      ::sigaction(kEndSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_IGN) ::sigaction(kEndSignals[i], &sa, nullptr);
    }
  }
  ~EndSignalWatch() {
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &old_[i], nullptr);
  }
  // Kills the child and ends this process by the signal, if one came.
  void end_if_signalled(pid_t child) {
    const int sig = g_end_signal;
    if (sig == 0) return;
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }

 private:
  struct sigaction old_[std::size(kEndSignals)];
};

std::string self_path() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

}  // namespace

std::string find_program(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string self = self_path();
  std::string self_dir = self.substr(0, self.rfind('/'));
  struct stat self_st {};
  const bool have_self = !self.empty() && ::stat(self.c_str(), &self_st) == 0;
  const std::string_view all(path);
  std::size_t i = 0;
  while (i <= all.size()) {
    std::size_t j = all.find(':', i);
    if (j == std::string_view::npos) j = all.size();
    const std::string dir(all.substr(i, j - i));
    i = j + 1;
    if (dir.empty() || dir[0] != '/') continue;
    if (!self_dir.empty() && real_path(dir) == self_dir) continue;
    const std::string candidate = dir + "/" + program;
    struct stat st;
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::access(candidate.c_str(), X_OK) != 0) continue;
    if (have_self && st.st_dev == self_st.st_dev && st.st_ino == self_st.st_ino) continue;
    return candidate;
  }
  return {};
}

ArchiveView::ArchiveView(int fd, std::uint64_t offset, std::uint64_t size) : fd_(fd) {
  if (offset == 0) return;
  fd_ = -1;
  copy_ = ::memfd_create("archive", MFD_CLOEXEC);
  if (copy_ < 0) return;
  auto from = static_cast<off_t>(offset);
  for (std::uint64_t left = size - offset; left > 0;) {
    const ssize_t n = ::sendfile(copy_, fd, &from, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(copy_);
      copy_ = -1;
      return;
    }
    left -= static_cast<std::uint64_t>(n);
  }
}

ArchiveView::~ArchiveView() {
  if (copy_ >= 0) ::close(copy_);
}

Outcome extract_through(const std::string& program, const std::vector<std::string>& args, int archive_fd,
                        int output_fd, const MemberCheck& check) {
  const std::string path = find_program(program);
  if (path.empty()) {
    Outcome o = Outcome::failure(program + " is needed and is not on PATH");
    o.missing_program = program;
    return o;
  }
  MemberData data;
  std::string error;
  if (!prepare_data(check, data, error)) return Outcome::failure(error);
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  const HandoffRun run = run_handoff(argv, archive_fd, output_fd, data);
  if (!run.started) return Outcome::failure("cannot start " + path);
  if (data.total() == 0 && !run.exited_zero && check.size != std::uint64_t{0}) {
    return Outcome::failure(program + " could not extract it");
  }
  error = verify(data, check);
  if (!error.empty()) return Outcome::failure(program + " could not extract it: " + error);
  return Outcome::success(data.kept());
}

std::vector<std::string> seven_zip_selection(const std::string& name, bool utf8) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // -spd: no wildcards; -ir-!: an include pattern, not recursed into
  // folders (a plain name would be taken for a list file after "@").
  if (ascii) return {"-spd", "-ir-!" + name};
  std::string pattern;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      pattern += name[i];
      continue;
    }
    pattern += '?';
    if (utf8) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return {"-ir-!" + pattern};
}

std::string unzip_literal(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // unzip turns the bytes above 0x7F of a DOS-made name into another code
    // page before it matches: each such byte matches as any one byte.
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += '?';
      continue;
    }
    if (c == '\\' || c == '[' || c == ']' || c == '*' || c == '?' || (i == 0 && c == '-')) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

HandoffRun run_handoff(const std::vector<std::string>& argv, int archive_fd, int output_fd, MemberData& data) {
  HandoffRun result;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The programs' own option variables would change what they do.
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("UNZIP=") || entry.starts_with("UNZIPOPT=") ||
        entry.starts_with("ARJ_SW=") || entry.starts_with("LC_ALL=") || entry.starts_with("LC_CTYPE=") ||
        entry.starts_with("LANG=")) {
      continue;
    }
    env.push_back(*e);
  }
  // Names are bytes: a pattern's "?" is one byte, whatever the locale.
  static char c_locale[] = "LC_ALL=C";
  env.push_back(c_locale);
  env.push_back(nullptr);
  // A packaged reader that spins on a hostile archive must not hang the run:
  // it gets a minute of processor time, far more than a description takes
  // even at the end of a large solid archive, and is killed past it.
  struct rlimit cpu;
  const bool bound_cpu = ::getrlimit(RLIMIT_CPU, &cpu) == 0;
  cpu.rlim_cur = std::min<rlim_t>(cpu.rlim_cur, kHandoffCpuSeconds);
  cpu.rlim_max = std::min<rlim_t>(cpu.rlim_max, kHandoffCpuSeconds + 5);
  EndSignalWatch watch;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return result;
  }
  if (pid == 0) {
    // Child: only async-signal-safe calls from here to exec.
    ::setsid();  // no controlling terminal: nothing can be asked through /dev/tty
    if (bound_cpu) ::setrlimit(RLIMIT_CPU, &cpu);
    const int out = ::fcntl(pipe_fds[1], F_DUPFD, 10);
    const int arc = ::fcntl(archive_fd, F_DUPFD, 10);
    const int null = ::open("/dev/null", O_RDWR);
    if (out < 0 || arc < 0 || null < 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::dup2(null, 3);
    ::dup2(out, output_fd);
    ::dup2(arc, 4);
    ::close(out);
    ::close(arc);
    ::close(null);
    ::signal(SIGPIPE, SIG_DFL);  // caught signals reset at exec; an ignored one would not
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  result.started = true;
  ::close(pipe_fds[1]);
  char buf[65536];
  bool killed = false;
  for (;;) {
    watch.end_if_signalled(pid);
    const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!data.take(buf, static_cast<std::size_t>(n))) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    watch.end_if_signalled(pid);
  }
  result.exited_zero = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && data.total() == 0) {
    result.started = false;
  }
  return result;
}

}  // namespace extract
