#include "serve.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "call.h"
#include "host/posix/directory_index.h"
#include "host/posix/extractor_protocol.h"
#include "stale_files.h"

extern char** environ;

namespace extract {
namespace {

// The names of the directory a call runs in, read once and kept current by
// the directory index: the proof that no other spelling of a name exists
// is one look-up, whatever the directory's size. The index reads the
// directory afresh when it finds itself in another one.
class IndexedNames : public DirectoryNames {
 public:
  bool matches(const std::string& name, std::vector<std::string>& out) override { return index_.matches(name, out); }
  int descriptor() const { return index_.descriptor(); }

 private:
  host::DirectoryIndex index_;
};

// What the process held when it started serving, just after what every
// start of the program sets: each call is given it back, so that nothing
// one call changed reaches the next.
class StartState {
 public:
  void take() {
    mode_ = ::umask(0);
    ::umask(mode_);
    for (int signal = 1; signal < NSIG; ++signal) {
      have_action_[signal] = signal != SIGKILL && signal != SIGSTOP && ::sigaction(signal, nullptr, &actions_[signal]) == 0;
    }
    ::sigprocmask(SIG_SETMASK, nullptr, &mask_);
    for (int r = 0; r < RLIM_NLIMITS; ++r) {
      have_limit_[r] = ::getrlimit(static_cast<__rlimit_resource_t>(r), &limits_[r]) == 0;
    }
    environment_.clear();
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) environment_.emplace_back(*e);
    descriptors_ = open_descriptors();
  }

  // The environment the calls get from now on.
  void set_environment(std::vector<std::string> env) { environment_ = std::move(env); }

  // Gives the process back what it started with, but for the signal mask,
  // which give_mask_back() opens last. Signal dispositions, limits and the
  // alarm are given back only after a call that said it changed them
  // (`changed`): no other code of a call touches them. False when a piece
  // cannot be given back (a hard limit lowered by a call): the call must
  // then be a fresh start.
  bool give_back(bool changed) {
    if (changed && !give_back_signals_and_limits()) return false;
    ::umask(mode_);
    const char* locale = std::setlocale(LC_ALL, nullptr);
    if (locale == nullptr || std::strcmp(locale, "C") != 0) std::setlocale(LC_ALL, "C");
    std::clearerr(stdout);
    std::clearerr(stderr);
    // The environment as a fresh start has it, then what set_up_process sets.
    pointers_.clear();
    for (std::string& entry : environment_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
    environ = pointers_.data();
    ::setenv("TZ", "UTC0", 1);
    errno = 0;
    return true;
  }

  // Whether the dispositions, limits and alarm are still those of the start:
  // the check, in builds with assertions, that a call which said nothing
  // changed nothing. It clears an alarm it finds.
  bool signals_and_limits_kept() const {
    for (int r = 0; r < RLIM_NLIMITS; ++r) {
      struct rlimit now {};
      if (have_limit_[r] && (::getrlimit(static_cast<__rlimit_resource_t>(r), &now) != 0 ||
                             now.rlim_cur != limits_[r].rlim_cur || now.rlim_max != limits_[r].rlim_max)) {
        return false;
      }
    }
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction now {};
      if (!have_action_[signal]) continue;
      if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != actions_[signal].sa_handler ||
          (now.sa_flags & kCallerFlags) != (actions_[signal].sa_flags & kCallerFlags) ||
          !same_signals(now.sa_mask, actions_[signal].sa_mask)) {
        return false;
      }
    }
    return ::alarm(0) == 0;
  }

  // The flags a program sets; the C library adds one of its own to every
  // disposition it sets, which a disposition inherited at exec lacks.
  static constexpr auto kCallerFlags = static_cast<int>(
      SA_NOCLDSTOP | SA_NOCLDWAIT | SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND);

  // Compared signal by signal: the bytes of a sigset_t past the signals the
  // system has are not always filled in.
  static bool same_signals(const sigset_t& a, const sigset_t& b) {
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&a, signal) != sigismember(&b, signal)) return false;
    }
    return true;
  }

  // Signals that came while no call ran were meant for no call: a fresh
  // process would not have existed to get them.
  void give_mask_back() {
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) == 0 && !sigisemptyset(&pending)) {
      const timespec now = {0, 0};
      while (::sigtimedwait(&pending, nullptr, &now) > 0) {
      }
    }
    ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }

  // Closes every descriptor a call left open: those held at the start and
  // `kept` stay. One call closes each run of numbers between them.
  void close_strays(int kept) {
    if (kept != gaps_kept_ || gaps_.empty()) {
      gaps_kept_ = kept;
      std::vector<int> keep = descriptors_;
      if (kept >= 0 && !std::binary_search(keep.begin(), keep.end(), kept)) {
        keep.insert(std::upper_bound(keep.begin(), keep.end(), kept), kept);
      }
      gaps_.clear();
      int next = 0;
      for (int fd : keep) {
        if (fd > next) gaps_.emplace_back(static_cast<unsigned>(next), static_cast<unsigned>(fd - 1));
        next = fd + 1;
      }
      gaps_.emplace_back(static_cast<unsigned>(next), ~0U);
    }
    for (const auto& [first, last] : gaps_) ::close_range(first, last, 0);
  }

 private:
  bool give_back_signals_and_limits() {
    for (int r = 0; r < RLIM_NLIMITS; ++r) {
      if (!have_limit_[r]) continue;
      const auto resource = static_cast<__rlimit_resource_t>(r);
      struct rlimit now {};
      if (::getrlimit(resource, &now) != 0) return false;
      if (now.rlim_cur == limits_[r].rlim_cur && now.rlim_max == limits_[r].rlim_max) continue;
      if (::setrlimit(resource, &limits_[r]) != 0) return false;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
      if (have_action_[signal]) ::sigaction(signal, &actions_[signal], nullptr);
    }
    ::alarm(0);
    return true;
  }

  static std::vector<int> open_descriptors() {
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
      for (int fd = 0; fd < 1024; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) out.push_back(fd);
      }
      return out;
    }
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      const int fd = std::atoi(e->d_name);
      if (fd != own) out.push_back(fd);
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
  }

  mode_t mode_ = 022;
  struct sigaction actions_[NSIG] = {};
  bool have_action_[NSIG] = {};
  sigset_t mask_{};
  struct rlimit limits_[RLIM_NLIMITS] = {};
  bool have_limit_[RLIM_NLIMITS] = {};
  std::vector<std::string> environment_;
  std::vector<char*> pointers_;
  std::vector<int> descriptors_;
  std::vector<std::pair<unsigned, unsigned>> gaps_;
  int gaps_kept_ = -1;
};

void block_all_signals() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
}

void reap_leftovers() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

bool answer(int socket, host::AnswerKind kind, int status) {
  return host::send_message(socket, host::encode_answer({kind, status}), -1) == 0;
}

}  // namespace

namespace {

int descriptor_number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || fd < 0 || fd > 1 << 20) return -1;
  return static_cast<int>(fd);
}

}  // namespace

ServeStart serving_start(int argc, char** argv) {
  ServeStart start;
  if (argc != 4 || argv[1] != host::kServeArgument) return start;
  const int socket = descriptor_number(argv[2]);
  const int page = descriptor_number(argv[3]);
  int type = 0;
  socklen_t size = sizeof type;
  if (socket < 0 || page < 0 || ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET) {
    return start;
  }
  start.socket = socket;
  start.page = page;
  return start;
}

int serve(ServeStart serving) {
  void* mapped = ::mmap(nullptr, host::kSharedPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, serving.page, 0);
  ::close(serving.page);
  if (mapped == MAP_FAILED) return kHostFault;
  auto* page = static_cast<host::SharedPage*>(mapped);
  // The socket moves to the lowest free descriptor, closed at exec: the
  // packaged readers a call starts never hold it.
  int socket = ::fcntl(serving.socket, F_DUPFD_CLOEXEC, 3);
  ::close(serving.socket);
  if (socket < 0) return kHostFault;
  set_up_process();
  StartState start;
  start.take();
  block_all_signals();
  IndexedNames names;
  take_names_from(&names);
  if (!answer(socket, host::AnswerKind::kReady, 0)) return kHostFault;

  std::vector<char> buffer;
  host::ExtractorRequest request;
  bool last_changed_state = false;
  for (;;) {
    std::string_view bytes;
    int dir = -1;
    const int got = host::receive_message(socket, buffer, bytes, dir, /*wait=*/true);
    if (got <= 0) break;  // Rotulix has gone: so do we
    page->taken.fetch_add(1, std::memory_order_release);
    const bool read = host::decode_request(bytes, request);
    const bool moved = read && dir >= 0 && ::fchdir(dir) == 0;
    if (dir >= 0) ::close(dir);
    if (!moved) {
      if (!answer(socket, host::AnswerKind::kRefused, 0)) break;
      continue;
    }
    if (request.has_environment) start.set_environment(std::move(request.environment));
    if (!start.give_back(last_changed_state)) {
      // A limit this process can no longer raise: every later call would
      // start differently from a fresh one.
      answer(socket, host::AnswerKind::kRefused, 0);
      break;
    }
    start.give_mask_back();
    const int status = run_call(request.args);
    std::fflush(nullptr);
    block_all_signals();
    last_changed_state = take_process_state_changed();
#ifndef NDEBUG
    if (!last_changed_state && !start.signals_and_limits_kept()) {
      static const char kSaid[] = "a call changed the signals or limits of the resident extractor without saying so\n";
      if (::write(STDERR_FILENO, kSaid, sizeof kSaid - 1) < 0) std::abort();
      std::abort();
    }
#endif
    reap_leftovers();
    start.close_strays(names.descriptor());
    if (!answer(socket, host::AnswerKind::kRan, status)) break;
  }
  take_names_from(nullptr);
  ::close(socket);
  ::munmap(mapped, host::kSharedPageSize);
  return kAllExtracted;
}

}  // namespace extract
