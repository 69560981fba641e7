#include "host/posix/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include "base/run_exceptions.h"
#include "host/posix/end_signals.h"
#include "host/posix/signal_dispositions.h"
#include "host/posix/window_size_signal.h"

namespace host {
namespace {

long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The signals whose handlers only note that they came (the end signals and
// the window's resize), held from before a look at those notes until the
// wait that follows it, which lets them in as it starts (ppoll): one that
// comes between the look and the wait ends the wait at once, instead of
// waiting unseen for the next key.
class NotedSignalsHeld {
 public:
  NotedSignalsHeld() {
    sigset_t noted;
    sigemptyset(&noted);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH}) sigaddset(&noted, signal);
    ::pthread_sigmask(SIG_BLOCK, &noted, &before_);
  }
  ~NotedSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  NotedSignalsHeld(const NotedSignalsHeld&) = delete;
  NotedSignalsHeld& operator=(const NotedSignalsHeld&) = delete;

  // The mask a wait runs under: the one from before.
  const sigset_t* waiting_mask() const { return &before_; }

 private:
  sigset_t before_{};
};

// poll for up to `timeout_ms` (-1: no limit) under `mask`.
int poll_under(pollfd* fds, nfds_t count, int timeout_ms, const sigset_t* mask) {
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  return ::ppoll(fds, count, timeout_ms < 0 ? nullptr : &limit, mask);
}

}  // namespace

std::optional<base::CursorPos> take_cursor_report(std::string& bytes) {
  std::size_t from = 0;
  while ((from = bytes.find("\x1b[", from)) != std::string::npos) {
    std::size_t i = from + 2;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = numbers[which] * 10 + (c - '0');
        if (numbers[which] > 100000) break;
        digits = true;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
      bytes.erase(from, i + 1 - from);
      return base::CursorPos{numbers[0], numbers[1]};
    }
    from += 2;
  }
  return std::nullopt;
}

Keyboard::Keyboard(int fd, const TerminalCharset& charset)
    : fd_(fd), size_changes_seen_(window_size_changes()), decoder_(charset) {}

std::optional<base::CursorPos> Keyboard::await_cursor_report(std::chrono::milliseconds timeout,
                                                             bool breaks_are_signals) {
  std::string got;
  const auto note_breaks = [&] {
    // Not when the interrupt was ignored at the start: then so is its key.
    if (breaks_are_signals && pending_end_signal() == 0 && !ignored_at_start(SIGINT) &&
        got.find_first_of("\x03\x1c") != std::string::npos) {
      note_typed_break();
    }
  };
  const long deadline = now_ms() + static_cast<long>(timeout.count());
  for (;;) {
    if (auto at = take_cursor_report(got)) {
      note_breaks();
      input_ += got;  // keys typed meanwhile stay typed
      return at;
    }
    const long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  note_breaks();
  input_ += got;
  return std::nullopt;
}

bool Keyboard::read_input(int timeout_ms, const sigset_t* mask) {
  pollfd p{fd_, POLLIN, 0};
  const int r = poll_under(&p, 1, timeout_ms, mask);
  if (r < 0) return false;  // EINTR: the caller looks at the end signal
  if (r == 0) return false;
  char buffer[256];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return false;
  if (n <= 0) {
    // The terminal has hung up: nobody is left to type.
    throw base::EndSignal{SIGHUP};
  }
  input_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

base::Key Keyboard::read_key() {
  keys_awaited();
  for (;;) {
    if (!keys_.empty()) {
      const base::Key k = keys_.front();
      keys_.pop_front();
      return k;
    }
    if (!input_.empty()) {
      std::vector<base::Key> decoded;
      for (const char c : input_) decoder_.feed(static_cast<unsigned char>(c), decoded);
      input_.clear();
      keys_.insert(keys_.end(), decoded.begin(), decoded.end());
      continue;
    }
    const NotedSignalsHeld held;
    if (const int signal = pending_end_signal(); signal != 0) throw base::EndSignal{signal};
    if (const unsigned changes = window_size_changes(); changes != size_changes_seen_) {
      size_changes_seen_ = changes;
      return base::key(base::KeyKind::kResize);
    }
    const bool waiting = decoder_.pending();
    if (!read_input(waiting ? kEscapeTimeoutMs : -1, held.waiting_mask()) && waiting &&
        pending_end_signal() == 0) {
      std::vector<base::Key> decoded;
      decoder_.timeout(decoded);
      keys_.insert(keys_.end(), decoded.begin(), decoded.end());
    }
  }
}

void Keyboard::pause(std::chrono::milliseconds length) {
  keys_awaited();
  const long deadline = now_ms() + static_cast<long>(length.count());
  for (;;) {
    const NotedSignalsHeld held;
    if (pending_end_signal() != 0) return;
    const long left = deadline - now_ms();
    if (left <= 0) return;
    poll_under(nullptr, 0, static_cast<int>(left), held.waiting_mask());  // EINTR: look at the signal again
  }
}

void Keyboard::discard_typed_ahead() {
  keys_awaited();
  ::tcflush(fd_, TCIFLUSH);
  input_.clear();
  keys_.clear();
  decoder_.reset();
}

}  // namespace host
