/*
 * Runs a program on a forked pseudo-terminal and copies what it writes into both a raw log and the
 * emulator. Reading happens in pump() alone, on the caller's thread, so the screen moves on only
 * while a caller waits, settles or resizes. spawn() must come before typing, resizing and waiting,
 * which use the master descriptor and pid it sets. Once status_ holds a value the child has been
 * reaped, and its pid must not be waited for or killed again.
 */
#include "support/pty_screen.h"

#include "host/posix/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace support {
namespace {

// Steady clock, so a change of the system's time can neither shorten nor stretch a deadline.
long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // Shell convention: a program ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// The pointers borrow the strings' own buffers, so the vector passed in must outlive the result
// unchanged. The closing null is what execve uses to find the end.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

PtyScreen::PtyScreen(int cols, int rows) : cols_(cols), rows_(rows), vt_(cols, rows) {}

PtyScreen::~PtyScreen() {
  // Without the pid check, kill(-1) would signal every process this one may signal.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyScreen::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const Options& options) {
  answer_dsr_ = options.answer_dsr;
  std::vector<std::string> environment = env;
  bool has_term = false;
  // rfind from position 0 can match only at the start, so "COLORTERM=x" does not count as TERM.
  for (const std::string& e : environment) has_term |= e.rfind("TERM=", 0) == 0;
  if (!has_term) environment.push_back("TERM=xterm-256color");

  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols_);
  size.ws_row = static_cast<unsigned short>(rows_);
  // Everything the child needs is made before the fork.
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> envp = c_strings(environment);
  // The child waits until the parent has read the terminal's first modes.
  int gate[2];
  if (::pipe(gate) != 0) throw std::runtime_error("pipe failed");
  const int pid = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    ::close(gate[1]);
    char go = 0;
    // No byte is ever sent: the read returns 0 when the parent closes its end. That needs the
    // child's own copy of the write end closed first, or the wait would never finish.
    while (::read(gate[0], &go, 1) < 0 && errno == EINTR) {
    }
    ::close(gate[0]);
    // Setup failures exit with 126 and a failed exec with 127. _exit keeps the child from running
    // the parent's exit handlers or flushing its copied stdio buffers.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) _exit(126);
    if (!options.stdin_path.empty()) {
      const int fd = ::open(options.stdin_path.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) _exit(126);
      ::close(fd);
    }
    if (!options.stdout_path.empty()) {
      const int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) _exit(126);
      ::close(fd);
    }
    ::execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  ::close(gate[0]);
  ::tcgetattr(master_, &initial_modes_);
  ::close(gate[1]);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // The terminal's answers (DSR) go back to the program as typed input.
  vt_.set_answer([this](std::string_view answer) {
    if (answer_dsr_) host::write_all(master_, answer);
  });
}

void PtyScreen::preload(std::string_view bytes) { vt_.write(bytes); }

void PtyScreen::type(std::string_view bytes) { host::write_all(master_, bytes); }

void PtyScreen::resize(int cols, int rows) {
  // Output already waiting was laid out for the old size, so it is drawn before the emulator
  // changes.
  while (pump(0)) {
  }
  cols_ = cols;
  rows_ = rows;
  vt_.resize(cols, rows);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<int> PtyScreen::type_until_exit(std::string_view key, std::chrono::milliseconds deadline) {
  const long end = now_ms() + deadline.count();
  while (now_ms() < end) {
    // Only while the program reads keys in raw mode: once it has given the
    // terminal back, a key would be echoed onto the screen.
    const termios t = modes();
    if ((t.c_lflag & (ECHO | ICANON)) == 0) type(key);
    // The short wait also paces the keys, and it reads output so the next look at the modes is
    // current.
    if (const std::optional<int> status = wait_exit(50ms)) return status;
  }
  return std::nullopt;
}

bool PtyScreen::pump(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  const int r = ::poll(&p, 1, timeout_ms);
  if (r <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  // A hung-up terminal makes poll return at once, so the short sleep below keeps callers' loops
  // from spinning.
  if (n <= 0) {
    // EIO once the program has gone and the terminal has no writer.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    // WNOHANG because a program can close its terminal and keep running; the status then stays
    // unset for a later call.
    if (!status_ && pid_ > 0) {
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = decode_status(raw);
      ended_by_signal_ = WIFSIGNALED(raw);
        ended_by_signal_ = WIFSIGNALED(raw);
      }
    }
    ::usleep(1000);
    return false;
  }
  raw_.append(buffer, static_cast<std::size_t>(n));
  vt_.write(std::string_view(buffer, static_cast<std::size_t>(n)));
  return true;
}

bool PtyScreen::wait_for(const std::function<bool(const PtyScreen&)>& cond,
                         std::chrono::milliseconds deadline) {
  const long end = now_ms() + deadline.count();
  for (;;) {
    while (pump(0)) {
    }
    // Tested after draining and before the deadline check, so even a zero deadline gets one test
    // against current output.
    if (cond(*this)) return true;
    const long left = end - now_ms();
    if (left <= 0) return false;
    // Slices of at most 20 ms let a condition that changes without output, such as the terminal
    // modes, be noticed.
    pump(static_cast<int>(std::min(left, 20L)));
  }
}

bool PtyScreen::wait_for_text(std::string_view text, std::chrono::milliseconds deadline) {
  const std::string want(text);
  return wait_for([&](const PtyScreen& s) { return s.screen_text().find(want) != std::string::npos; },
                  deadline);
}

bool PtyScreen::wait_for_raw(std::chrono::milliseconds deadline) {
  return wait_for(
      [](const PtyScreen& s) {
        const termios t = s.modes();
        return (t.c_lflag & (ECHO | ICANON)) == 0;
      },
      deadline);
}

void PtyScreen::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
  const long end = now_ms() + deadline.count();
  long last = now_ms();
  // Each successful read restarts the quiet period; steady output is cut off by the overall
  // deadline.
  while (now_ms() < end && now_ms() - last < quiet.count()) {
    if (pump(10)) last = now_ms();
  }
}

termios PtyScreen::modes() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

std::optional<int> PtyScreen::wait_exit(std::chrono::milliseconds deadline) {
  const long end = now_ms() + deadline.count();
  // A status already recorded, here or by pump(), skips the loop, so repeated calls give the same
  // answer.
  while (!status_) {
    int raw = 0;
    const int r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      status_ = decode_status(raw);
      break;
    }
    if (now_ms() >= end) return std::nullopt;
    // Reading while waiting matters: a program blocked on a full terminal buffer would never reach
    // its exit.
    pump(10);
  }
  // The last output can still be queued after the exit, so it is collected before the caller looks
  // at the screen.
  settle(20ms, 1s);
  return status_;
}

void PtyScreen::send_signal(int signal) { ::kill(pid_, signal); }

}  // namespace support
