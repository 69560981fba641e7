#include "host/posix_processes.h"

#include <errno.h>
#include <signal.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <optional>

#include "host/end_signals.h"
#include "host/failure.h"
#include "host/system_calls.h"

extern char** environ;

namespace host {
namespace {

constexpr const char* kToolSubdir = "libexec/rotulix";

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// While the command runs Rotulix ignores interrupt and quit, as system(3)
// does; its own dispositions come back on every way out.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_int_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoreInterrupts() {
    ::sigaction(SIGINT, &saved_int_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
};

// Blocks SIGTERM and SIGHUP for its life; open_mask() is the mask to wait
// under, with them open again.
class BlockEndSignals {
 public:
  BlockEndSignals() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &block, &saved_);
  }
  ~BlockEndSignals() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockEndSignals(const BlockEndSignals&) = delete;
  BlockEndSignals& operator=(const BlockEndSignals&) = delete;

  const sigset_t& open_mask() const { return saved_; }

 private:
  sigset_t saved_{};
};

extern "C" void note_child_end(int) {}

// SIGCHLD caught, and blocked, for its life: the signal that wakes a wait
// without a process descriptor. Blocked before the first look at the
// command, so that an end after that look stays pending for the wait.
class CatchChildEnd {
 public:
  CatchChildEnd() {
    struct sigaction catching {};
    catching.sa_handler = note_child_end;
    sigemptyset(&catching.sa_mask);
    ::sigaction(SIGCHLD, &catching, &saved_action_);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    ::pthread_sigmask(SIG_BLOCK, &block, &saved_mask_);
  }
  // The disposition first, so that a SIGCHLD still pending goes as it would have.
  ~CatchChildEnd() {
    ::sigaction(SIGCHLD, &saved_action_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  CatchChildEnd(const CatchChildEnd&) = delete;
  CatchChildEnd& operator=(const CatchChildEnd&) = delete;

 private:
  struct sigaction saved_action_ {};
  sigset_t saved_mask_{};
};

int pending_termination() {
  const int signal = pending_end_signal();
  return (signal == SIGTERM || signal == SIGHUP) ? signal : 0;
}

void wait_for(pid_t pid) {
  int status = 0;
  while (system_calls().waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<std::string> PosixProcesses::environment() {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) out.emplace_back(*entry);
  return out;
}

namespace {

std::optional<std::string> read_executable_directory() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  const std::size_t slash = buffer.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : buffer.substr(0, slash);
}

}  // namespace

std::optional<std::string> find_tool_directory(const std::string& executable_dir) {
  const std::string beside = executable_dir + "/" + kToolSubdir;
  if (is_directory(beside)) return beside;
  const std::string installed = executable_dir + "/../" + kToolSubdir;
  if (is_directory(installed)) return installed;
  return std::nullopt;
}

void PosixProcesses::locate() {
  if (located_) return;
  located_ = true;
  executable_directory_ = read_executable_directory();
  if (executable_directory_) tool_directory_ = find_tool_directory(*executable_directory_);
}

std::optional<std::string> PosixProcesses::executable_directory() {
  locate();
  return executable_directory_;
}

std::optional<std::string> PosixProcesses::tool_directory() {
  locate();
  return tool_directory_;
}

base::CommandEnd PosixProcesses::run_and_wait(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& env) {
  base::CommandEnd end;
  if (argv.empty()) {
    end.start_failure = base::Failure::kOther;
    return end;
  }
  if (int signal = pending_termination()) {
    end.end_signal = signal;
    return end;
  }
  IgnoreInterrupts ignoring;
  // SIGTERM and SIGHUP stay blocked except inside the wait itself, so that
  // one arriving between the check and the wait cannot be missed.
  BlockEndSignals blocking;

  posix_spawnattr_t attr;
  if (int e = ::posix_spawnattr_init(&attr); e != 0) {
    end.start_failure = failure_from_errno(e);
    return end;
  }
  // The command starts with the default disposition for every signal,
  // those that Rotulix handles or ignores included, and nothing blocked.
  sigset_t defaults;
  sigfillset(&defaults);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  pid_t pid = -1;
  const int e = system_calls().posix_spawn(&pid, argv[0].c_str(), nullptr, &attr, args.data(), envp.data());
  ::posix_spawnattr_destroy(&attr);
  if (e != 0) {
    end.start_failure = failure_from_errno(e);
    return end;
  }

  const int pidfd = system_calls().pidfd_open(pid, 0);
  std::optional<CatchChildEnd> child_end;
  if (pidfd < 0) child_end.emplace();
  for (;;) {
    if (int signal = pending_termination()) {
      // Told to end: the command is told too, and waited for. /bin/sh runs
      // the command as a child of its own, which a signal to the shell alone
      // would leave running; when Rotulix leads its process group (a job of
      // a shell, a session of its own) the whole group is told, Rotulix
      // included, whose handler only records the signal once more.
      if (::getpgrp() == ::getpid()) ::kill(0, signal);
      else ::kill(pid, signal);
      wait_for(pid);
      end.end_signal = signal;
      break;
    }
    if (pidfd < 0) {
      // No process descriptor (a kernel before 5.3): the command's end comes
      // as SIGCHLD, which, like the end signals, is open only inside ppoll,
      // so that neither can arrive between this check and the wait.
      int status = 0;
      const pid_t got = system_calls().waitpid(pid, &status, WNOHANG);
      if (got == pid || (got < 0 && errno != EINTR)) break;
      system_calls().ppoll(nullptr, 0, nullptr, &blocking.open_mask());
      continue;
    }
    struct pollfd ended {pidfd, POLLIN, 0};
    const int r = system_calls().ppoll(&ended, 1, nullptr, &blocking.open_mask());
    if (r > 0) {
      wait_for(pid);
      break;
    }
    if (r < 0 && errno != EINTR) {
      wait_for(pid);
      break;
    }
  }
  if (pidfd >= 0) system_calls().close(pidfd);
  return end;
}

}  // namespace host
