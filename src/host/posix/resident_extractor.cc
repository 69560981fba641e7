#include "host/posix/resident_extractor.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "host/posix/blocked_signals.h"
#include "host/posix/child_process.h"
#include "host/posix/end_signals.h"
#include "host/posix/extractor_protocol.h"
#include "host/posix/failure.h"
#include "host/posix/signal_dispositions.h"
#include "host/posix/system_calls.h"

namespace host {
namespace {

// How long a started resident may take to say it serves.
constexpr int kReadyMilliseconds = 10'000;

// The end of a call whose process ended with the wait status `status`.
void take_death(int status, base::CommandEnd& end) {
  if (WIFSIGNALED(status)) {
    end.status = 128 + WTERMSIG(status);
    if (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT) end.interrupted = true;
  } else {
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
}

// The signals a call's wait takes, as the wait for a fresh process takes
// them: a signal ignored at the start is not waited for.
sigset_t waited_signals() {
  sigset_t waited;
  sigemptyset(&waited);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    if (!ignored_at_start(signal)) sigaddset(&waited, signal);
  }
  return waited;
}

}  // namespace

ResidentExtractor::~ResidentExtractor() {
  if (pid_ >= 0) stop(false);
}

int ResidentExtractor::stop(bool kill) {
  if (kill) ::kill(pid_, SIGKILL);
  ::close(socket_);
  ::close(signals_);
  const int status = reap(pid_);
  ::munmap(page_, kSharedPageSize);
  pid_ = -1;
  socket_ = signals_ = -1;
  page_ = nullptr;
  sent_ = 0;
  env_.clear();
  return status;
}

int ResidentExtractor::start(const std::string& program, const std::vector<std::string>& env) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  const int memory = ::memfd_create("rotulix-resident", MFD_CLOEXEC);
  void* mapped = MAP_FAILED;
  if (memory >= 0 && ::ftruncate(memory, kSharedPageSize) == 0) {
    mapped = ::mmap(nullptr, kSharedPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
  }
  const sigset_t waited = waited_signals();
  signals_ = ::signalfd(-1, &waited, SFD_CLOEXEC | SFD_NONBLOCK);
  // The resident's ends, open across its exec only: every descriptor of
  // Rotulix's is closed at exec, and these live only while the start runs.
  const int theirs = ::fcntl(pair[1], F_DUPFD, 3);
  const int their_page = memory < 0 ? -1 : ::fcntl(memory, F_DUPFD, 3);
  ::close(pair[1]);
  if (memory >= 0) ::close(memory);
  auto undo = [&] {
    ::close(pair[0]);
    if (theirs >= 0) ::close(theirs);
    if (their_page >= 0) ::close(their_page);
    if (signals_ >= 0) ::close(signals_);
    if (mapped != MAP_FAILED) ::munmap(mapped, kSharedPageSize);
    signals_ = -1;
  };
  if (signals_ < 0 || theirs < 0 || their_page < 0 || mapped == MAP_FAILED) {
    undo();
    return -1;
  }
  const std::vector<std::string> argv = {program, std::string(kServeArgument), std::to_string(theirs),
                                         std::to_string(their_page)};
  std::vector<char*> args = exec_pointers(argv);
  std::vector<char*> envp = exec_pointers(env);
  pid_t pid = -1;
  const int error = system_calls().start_program(&pid, program.c_str(), args.data(), envp.data());
  if (error != 0) {
    undo();
    return error;
  }
  ::close(theirs);
  ::close(their_page);
  page_ = static_cast<SharedPage*>(mapped);
  sent_ = 0;
  pid_ = pid;
  socket_ = pair[0];
  env_ = env;
  pollfd ready{socket_, POLLIN, 0};
  int polled;
  do {
    polled = ::poll(&ready, 1, kReadyMilliseconds);
  } while (polled < 0 && errno == EINTR);
  std::string_view bytes;
  int fd = -1;
  host::ExtractorAnswer answer;
  if (polled == 1 && receive_message(socket_, buffer_, bytes, fd, false) == 1 && decode_answer(bytes, answer) &&
      answer.kind == AnswerKind::kReady) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  if (fd >= 0) ::close(fd);
  stop(true);
  return -1;
}

std::optional<base::CommandEnd> ResidentExtractor::run(const std::string& program, const std::vector<std::string>& words,
                                                       const std::vector<std::string>& env) {
  if (unusable_) return std::nullopt;
  base::CommandEnd end;
  BlockAllSignals blocked;
  if (const int signal = pending_end_signal()) {
    end.end_signal = signal;
    return end;
  }
  // A resident found dead before it took the request (killed while it
  // waited) is replaced once; the call is made by the new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (pid_ < 0) {
      const int error = start(program, env);
      if (error > 0) {
        // The program could not be started at all: a fresh start fails alike.
        end.start_failure = failure_from_errno(error);
        return end;
      }
      if (error < 0) {
        unusable_ = true;
        return std::nullopt;
      }
    }
    const Served served = serve(words, env, blocked, end);
    if (served == Served::kEnded) return end;
    if (served == Served::kNotServed) return std::nullopt;
    end = base::CommandEnd{};
  }
  return std::nullopt;
}

ResidentExtractor::Served ResidentExtractor::serve(const std::vector<std::string>& words,
                                                   const std::vector<std::string>& env, BlockAllSignals& blocked,
                                                   base::CommandEnd& end) {
  // The directory by an open descriptor: a rename on the way changes nothing.
  const int dir = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Served::kNotServed;
  ExtractorRequest request;
  request.args = words;
  request.has_environment = env != env_;
  if (request.has_environment) request.environment = env;
  const int sent = send_message(socket_, encode_request(request), dir);
  ::close(dir);
  if (sent != 0) {
    // EMSGSIZE: this call is too large to send, the resident stays; a
    // closed socket is a resident that died waiting; any other failure
    // leaves one that cannot be reached.
    if (sent == EMSGSIZE) return Served::kNotServed;
    stop(true);
    return sent == EPIPE || sent == ECONNRESET ? Served::kNotTaken : Served::kNotServed;
  }
  if (request.has_environment) env_ = env;
  ++sent_;

  sigset_t waited = waited_signals();
  sigaddset(&waited, SIGCHLD);
  blocked.open_all_but(waited);
  const auto deadline = std::chrono::steady_clock::now() + kResidentCallLimit;
  bool told_to_end = false;
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {signals_, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int polled = ::poll(fds, told_to_end ? 1 : 2, left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) {
      stop(true);
      return Served::kNotServed;
    }
    if (polled == 0) {
      // Past its time: ended as a hand-off past its time is, by SIGKILL.
      take_death(stop(true), end);
      return Served::kEnded;
    }
    if (!told_to_end && (fds[1].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int signal = static_cast<int>(info.ssi_signo);
        if (signal == SIGINT || signal == SIGQUIT) {
          end.interrupted = true;
        } else if (signal == SIGTERM || signal == SIGHUP) {
          // As for a fresh process: the resident is told too, the whole
          // group when Rotulix leads it, and its end is waited for.
          note_end_signal(signal);
          if (::getpgrp() == ::getpid()) ::kill(0, signal);
          else ::kill(pid_, signal);
          end.end_signal = signal;
          told_to_end = true;
        }
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    std::string_view bytes;
    int fd = -1;
    const int got = receive_message(socket_, buffer_, bytes, fd, false);
    if (fd >= 0) ::close(fd);
    if (got < 0 && errno == EAGAIN) continue;
    if (got == 0 || (got < 0 && errno == ECONNRESET)) {
      // The resident died. During the call, the call ends as that death;
      // before it took the request (killed while it waited), nothing of the
      // call was done, and a fresh process makes it.
      const bool taken = page_->taken.load(std::memory_order_acquire) >= sent_;
      const int status = stop(false);
      if (!taken) return told_to_end ? Served::kNotServed : Served::kNotTaken;
      take_death(status, end);
      return Served::kEnded;
    }
    ExtractorAnswer answer;
    if (got < 0 || !decode_answer(bytes, answer) || answer.kind == AnswerKind::kReady) {
      stop(true);
      return Served::kNotServed;
    }
    if (answer.kind == AnswerKind::kRefused) {
      stop(false);
      return Served::kNotServed;
    }
    end.status = answer.status;
    return Served::kEnded;
  }
}

}  // namespace host
