#include "handoff.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "call.h"
#include "host/posix/search_path.h"

namespace extract {

namespace {

constexpr rlim_t kHandoffCpuSeconds = 60;

// An end signal that arrives while a hand-off runs. The packaged program sits
// in a session of its own, out of reach of a signal sent to our process
// group, so it is killed here before this process ends by the same signal.
volatile sig_atomic_t g_end_signal = 0;

void note_end_signal(int sig) { g_end_signal = sig; }

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The reader and whatever it started: its group, once it has made one, and
// the reader itself in case it has not yet.
void end_group(pid_t reader) {
  ::kill(-reader, SIGKILL);
  ::kill(reader, SIGKILL);
}

class EndSignalWatch {
 public:
  EndSignalWatch() {
    note_process_state_changed();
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
    end_group(child);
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

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string find_program(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string self = self_path();
  const std::string self_dir = self.substr(0, self.rfind('/'));
  struct stat self_st {}, self_dir_st {};
  const bool have_self = !self.empty() && ::stat(self.c_str(), &self_st) == 0;
  // Our own directory is known by its device and inode, which every PATH
  // entry naming it, by a link or otherwise, shares: one look-up an entry
  // that holds the program, none for the others.
  const bool have_self_dir = !self_dir.empty() && ::stat(self_dir.c_str(), &self_dir_st) == 0;
  for (const std::string_view entry : host::search_path_entries(path)) {
    // Only absolute entries: the current directory is never searched.
    if (!host::absolute_entry(entry)) continue;
    const std::string dir(entry);
    const std::string candidate = dir + "/" + program;
    struct stat st, dir_st;
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (have_self_dir && ::stat(dir.c_str(), &dir_st) == 0 && same_file(dir_st, self_dir_st)) continue;
    if (::access(candidate.c_str(), X_OK) != 0) continue;
    if (have_self && same_file(st, self_st)) continue;
    return candidate;
  }
  return {};
}

std::string reader_name(const std::string& program) { return program; }

namespace {

// The environment of a packaged reader: ours without the programs' own
// option variables, which would change what they do, and with the C locale,
// so that a pattern's "?" is one byte of a name whatever the sysop's locale.
std::vector<char*> handoff_environment() {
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
  static char c_locale[] = "LC_ALL=C";
  env.push_back(c_locale);
  env.push_back(nullptr);
  return env;
}

// A packaged reader that spins or stalls on a hostile archive must not hang
// the run: it gets a minute of processor time and as much wall-clock time,
// far more than a description takes even at the end of a large solid
// archive, or less when we were given less processor time ourselves.
struct HandoffLimits {
  bool bound_cpu = false;
  struct rlimit cpu {};
  std::chrono::seconds wall{static_cast<long>(kHandoffCpuSeconds)};
};

HandoffLimits handoff_limits() {
  HandoffLimits l;
  l.bound_cpu = ::getrlimit(RLIMIT_CPU, &l.cpu) == 0;
  if (!l.bound_cpu) return l;
  l.cpu.rlim_cur = std::min<rlim_t>(l.cpu.rlim_cur, kHandoffCpuSeconds);
  l.cpu.rlim_max = std::min<rlim_t>(l.cpu.rlim_max, kHandoffCpuSeconds + 5);
  l.wall = std::chrono::seconds(static_cast<long>(std::max<rlim_t>(l.cpu.rlim_cur, 1)));
  return l;
}

// Starts the reader as the host starts its commands, vfork-style: no copy
// of this process's memory is made, and the child runs no code of ours. It
// gets a session and process group of its own (nothing can be asked through
// /dev/tty, and the whole group can be ended at once), /dev/null on every
// standard descriptor and on 3, our pipe on `output_fd`, the archive on 4,
// SIGPIPE at its default (an ignored signal would stay ignored across exec)
// and nothing blocked. Its processor time is bounded just after it starts
// (the wall-clock watch covers the moment before).
// Returns its pid, or -1.
pid_t start_reader(char* const* argv, char* const* env, const HandoffLimits& limits, int pipe_out, int archive_fd,
                   int output_fd) {
  // Above the descriptors the child is given, so that no move overwrites
  // another; closed in the child at exec.
  const int out = ::fcntl(pipe_out, F_DUPFD_CLOEXEC, 10);
  const int arc = ::fcntl(archive_fd, F_DUPFD_CLOEXEC, 10);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (out >= 0 && arc >= 0 && ::posix_spawn_file_actions_init(&actions) == 0) {
    if (::posix_spawnattr_init(&attr) == 0) {
      ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
      for (const int fd : {1, 2, 3}) ::posix_spawn_file_actions_adddup2(&actions, 0, fd);
      ::posix_spawn_file_actions_adddup2(&actions, out, output_fd);
      ::posix_spawn_file_actions_adddup2(&actions, arc, 4);
      sigset_t defaults, none;
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGPIPE);
      sigemptyset(&none);
      ::posix_spawnattr_setsigdefault(&attr, &defaults);
      ::posix_spawnattr_setsigmask(&attr, &none);
      ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
      if (::posix_spawn(&pid, argv[0], &actions, &attr, argv, env) != 0) pid = -1;
      ::posix_spawnattr_destroy(&attr);
    }
    ::posix_spawn_file_actions_destroy(&actions);
  }
  if (out >= 0) ::close(out);
  if (arc >= 0) ::close(arc);
  // Set on the started reader, not around the start: lowering our own hard
  // limit could never be undone.
  if (pid > 0 && limits.bound_cpu) ::prlimit(pid, RLIMIT_CPU, &limits.cpu, nullptr);
  return pid;
}

int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Whether the reader has ended, leaving it to be reaped.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Reads the reader's output until it ends, the reader exits, its time is up
// or the member is too big; then its whole group is killed. Once the reader
// has exited, only what is already in the pipe is taken: a child it left
// behind may hold the pipe open for ever.
bool collect_output(pid_t pid, int from, std::chrono::seconds wall, MemberData& data, EndSignalWatch& watch) {
  const auto deadline = std::chrono::steady_clock::now() + wall;
  const int pidfd = open_pidfd(pid);
  bool cut_short = false;  // killed before its output ended
  bool exited = false;
  char buf[65536];
  for (;;) {
    watch.end_if_signalled(pid);
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n > 0) {
      if (!data.take(buf, static_cast<std::size_t>(n))) {
        cut_short = true;
        break;
      }
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) break;
    if (exited) break;  // the pipe is empty, and whoever holds it is not the reader
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      cut_short = true;
      break;
    }
    struct pollfd fds[2] = {{from, POLLIN, 0}, {pidfd, POLLIN, 0}};
    // Without a pidfd, the reader's end is looked for every tenth of a second.
    const int wait_ms = static_cast<int>(pidfd >= 0 ? left.count() : std::min<long long>(left.count(), 100));
    const int r = ::poll(fds, pidfd >= 0 ? 2 : 1, wait_ms);
    if (r < 0 && errno != EINTR) break;
    if (pidfd >= 0 ? (fds[1].revents & POLLIN) != 0 : has_exited(pid)) exited = true;
  }
  if (pidfd >= 0) ::close(pidfd);
  end_group(pid);  // the reader if it still runs, and whatever it left behind
  return !cut_short;
}

}  // namespace

HandoffRun run_handoff(const std::vector<std::string>& argv, int archive_fd, int output_fd, MemberData& data) {
  HandoffRun result;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<char*> env = handoff_environment();
  const HandoffLimits limits = handoff_limits();
  EndSignalWatch watch;
  const pid_t pid = start_reader(args.data(), env.data(), limits, pipe_fds[1], archive_fd, output_fd);
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  result.started = true;
  ::fcntl(pipe_fds[0], F_SETFL, ::fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
  const bool whole = collect_output(pid, pipe_fds[0], limits.wall, data, watch);
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    watch.end_if_signalled(pid);
  }
  result.exited_zero = whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && data.total() == 0) {
    result.started = false;
  }
  return result;
}

}  // namespace extract
