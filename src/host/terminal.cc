// Escape sequences sent to the terminal:
//   CUP     ESC [ row ; col H      cursor position
//   ED      ESC [ 2 J              erase the whole display
//   DECSTBM ESC [ 1 ; H-1 r        scroll region = the text area; ESC [ r resets it
//   DECAWM  ESC [ ? 7 l / h        autowrap off / on
//   DECTCEM ESC [ ? 25 l / h       cursor hidden / shown
//   DECSCUSR ESC [ 3 SP q / 1 SP q / 0 SP q   underline / block / the terminal's own
//   SGR     ESC [ 0 ; 37 ; 40 m    light grey on black; ESC [ 0 m the default
//   DSR     ESC [ 6 n              cursor position report, answered ESC [ r ; c R
//   EL      ESC [ 2 K              erase the row (a one-row text area)
//   LF at the bottom margin scrolls the region up one row.
#include "host/terminal.h"

#include "host/locale.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/code_page.h"
#include "base/run_exits.h"
#include "host/end_signals.h"
#include "host/tty_streams.h"

namespace host {
namespace {

constexpr std::string_view kEraseDisplay = "\x1b[2J";            // ED
constexpr std::string_view kEraseRow = "\x1b[2K";                // EL
constexpr std::string_view kResetScrollRegion = "\x1b[r";        // DECSTBM
constexpr std::string_view kAutowrapOff = "\x1b[?7l";            // DECAWM
constexpr std::string_view kAutowrapOn = "\x1b[?7h";             // DECAWM
constexpr std::string_view kHideCursor = "\x1b[?25l";            // DECTCEM
constexpr std::string_view kShowCursor = "\x1b[?25h";            // DECTCEM
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";        // DECSCUSR
constexpr std::string_view kBlockCursor = "\x1b[1 q";            // DECSCUSR
constexpr std::string_view kOwnCursorShape = "\x1b[0 q";         // DECSCUSR
constexpr std::string_view kGreyOnBlack = "\x1b[0;37;40m";       // SGR
constexpr std::string_view kDefaultColours = "\x1b[0m";          // SGR
constexpr std::string_view kQueryCursor = "\x1b[6n";             // DSR

std::string cursor_position(int row, int col) {  // CUP
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string scroll_region(int top, int bottom) {  // DECSTBM
  return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Finds a cursor position report ESC [ r ; c R in bytes; on success removes
// it, leaving the bytes around it (keys typed meanwhile).
std::optional<base::CursorPos> take_report(std::string& bytes) {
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

}  // namespace

namespace {

// The terminal taken now, given back on the ways out that run no
// destructor: std::exit and std::terminate.
Terminal* g_taken = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

void give_back_taken() {
  if (g_taken != nullptr) g_taken->give_back_now();
}

[[noreturn]] void give_back_and_terminate() {
  give_back_taken();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void guard_ways_out(Terminal* terminal) {
  static const bool installed = [] {
    std::atexit(give_back_taken);
    g_previous_terminate = std::set_terminate(give_back_and_terminate);
    return true;
  }();
  (void)installed;
  g_taken = terminal;
}

}  // namespace

void Terminal::give_back_now() noexcept {
  try {
    if (taken_) give_back(std::nullopt, true);
  } catch (...) {
  }
}

Terminal::Terminal(int display_fd, bool owns_fd, int keyboard_fd, bool utf8)
    : fd_(display_fd), owns_fd_(owns_fd), keyboard_fd_(keyboard_fd), utf8_(utf8), decoder_(utf8) {}

Terminal::~Terminal() {
  give_back_now();
  if (g_taken == this) g_taken = nullptr;
  if (owns_fd_) ::close(fd_);
}

void Terminal::raw_mode() {
  for (const Mode& mode : modes_) {
    termios raw = mode.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(mode.fd, TCSADRAIN, &raw);
  }
}

void Terminal::take() {
  raw_mode();
  out_ += scroll_region(1, std::max(height_ - 1, 1));
  out_ += kAutowrapOff;
  out_ += kGreyOnBlack;
  real_cursor_.reset();  // DECSTBM homes the cursor
}

base::DisplayGeometry Terminal::open() {
  // The modes of each terminal once: the display and, when it is another
  // device, the keyboard.
  modes_.clear();
  struct stat display_stat {};
  const bool display_known = ::fstat(fd_, &display_stat) == 0;
  for (const int fd : {fd_, keyboard_fd_}) {
    if (fd < 0) continue;
    if (fd == keyboard_fd_ && fd != fd_ && display_known) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_rdev == display_stat.st_rdev) continue;
    }
    termios saved{};
    if (::tcgetattr(fd, &saved) == 0) modes_.push_back(Mode{fd, saved});
  }
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    width_ = size.ws_col;
    height_ = size.ws_row;
  }
  raw_mode();
  taken_ = true;
  guard_ways_out(this);
  base::DisplayGeometry geometry;
  geometry.width = width_;
  geometry.height = height_;
  geometry.cursor = query_cursor();
  take();
  return geometry;
}

std::optional<base::CursorPos> Terminal::query_cursor() {
  write_all(fd_, kQueryCursor);
  const int in = keyboard_fd_ >= 0 ? keyboard_fd_ : fd_;
  std::string got;
  const long deadline = now_ms() + kCursorQueryTimeoutMs;
  for (;;) {
    if (auto at = take_report(got)) {
      input_ += got;  // keys typed meanwhile stay typed
      return at;
    }
    const long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p{in, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  input_ += got;
  return std::nullopt;
}

void Terminal::hide_cursor() {
  if (cursor_visible_) {
    out_ += kHideCursor;
    cursor_visible_ = false;
  }
}

void Terminal::move_to(int row, int col) {
  if (real_cursor_ && real_cursor_->row == row && real_cursor_->col == col) return;
  out_ += cursor_position(row, col);
  real_cursor_ = base::CursorPos{row, col};
}

void Terminal::put(int row, int col, std::string_view bytes) {
  if (bytes.empty()) return;
  hide_cursor();
  move_to(row, col);
  if (utf8_) {
    out_ += base::cp437_to_utf8(bytes);
  } else {
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      // Control bytes would act on the terminal instead of showing.
      out_.push_back(b < 0x20 || b == 0x7F ? '?' : c);
    }
  }
  const int end = col + static_cast<int>(bytes.size());
  // With autowrap off the cursor stops in column W: where exactly is the
  // terminal's own business, so the next write places it again.
  if (end <= width_) {
    real_cursor_ = base::CursorPos{row, end};
  } else {
    real_cursor_.reset();
  }
}

void Terminal::scroll_text_area() {
  hide_cursor();
  const int bottom = height_ - 1;
  if (bottom >= 2) {
    out_ += cursor_position(bottom, 1);
    out_ += '\n';  // at the bottom margin of the region: scrolls rows 1..H-1
  } else {
    out_ += cursor_position(1, 1);
    out_ += kEraseRow;
  }
  real_cursor_ = base::CursorPos{std::max(bottom, 1), 1};
}

void Terminal::clear() {
  hide_cursor();
  out_ += kGreyOnBlack;
  out_ += kEraseDisplay;
}

void Terminal::show_cursor(base::CursorPos at, base::CursorShape shape) {
  if (shape == base::CursorShape::kHidden) {
    hide_cursor();
    return;
  }
  move_to(at.row, at.col);
  out_ += shape == base::CursorShape::kBlock ? kBlockCursor : kUnderlineCursor;
  out_ += kShowCursor;
  cursor_visible_ = true;
}

void Terminal::flush() {
  if (out_.empty()) return;
  write_all(fd_, out_);
  out_.clear();
}

void Terminal::give_back(std::optional<base::CursorPos> at, bool own_shape) {
  out_ += kDefaultColours;
  out_ += kResetScrollRegion;
  out_ += kAutowrapOn;
  if (at) {
    out_ += cursor_position(at->row, at->col);
  }
  out_ += own_shape ? kOwnCursorShape : kUnderlineCursor;
  out_ += kShowCursor;
  cursor_visible_ = true;
  real_cursor_ = at;
  flush();
  for (const Mode& mode : modes_) ::tcsetattr(mode.fd, TCSADRAIN, &mode.saved);
  taken_ = false;
}

void Terminal::release(base::CursorPos at) {
  if (taken_) give_back(at, false);
}

std::optional<base::CursorPos> Terminal::reclaim() {
  if (taken_) return std::nullopt;
  // The modes as the command left them are the ones CloseConsole restores.
  for (Mode& mode : modes_) ::tcgetattr(mode.fd, &mode.saved);
  raw_mode();
  taken_ = true;
  std::optional<base::CursorPos> at = query_cursor();
  if (!at) write_all(fd_, "\r");
  take();
  hide_cursor();
  flush();
  return at;
}

void Terminal::close(base::CursorPos at) {
  if (taken_) give_back(at, true);
}

bool Terminal::read_input(int timeout_ms) {
  const int in = keyboard_fd_ >= 0 ? keyboard_fd_ : fd_;
  pollfd p{in, POLLIN, 0};
  const int r = ::poll(&p, 1, timeout_ms);
  if (r < 0) return false;  // EINTR: the caller looks at the end signal
  if (r == 0) return false;
  char buffer[256];
  const ssize_t n = ::read(in, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return false;
  if (n <= 0) {
    // The terminal has hung up: nobody is left to type.
    throw base::EndSignal{SIGHUP};
  }
  input_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

base::Key Terminal::read_key() {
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
    if (const int signal = pending_end_signal(); signal != 0) throw base::EndSignal{signal};
    const bool waiting = decoder_.pending();
    if (!read_input(waiting ? kEscapeTimeoutMs : -1) && waiting &&
        pending_end_signal() == 0) {
      std::vector<base::Key> decoded;
      decoder_.timeout(decoded);
      keys_.insert(keys_.end(), decoded.begin(), decoded.end());
    }
  }
}

void Terminal::pause(std::chrono::milliseconds length) {
  const long deadline = now_ms() + static_cast<long>(length.count());
  for (;;) {
    if (pending_end_signal() != 0) return;
    const long left = deadline - now_ms();
    if (left <= 0) return;
    ::poll(nullptr, 0, static_cast<int>(left));  // EINTR: look at the signal again
  }
}

void Terminal::discard_typed_ahead() {
  const int in = keyboard_fd_ >= 0 ? keyboard_fd_ : fd_;
  ::tcflush(in, TCIFLUSH);
  input_.clear();
  keys_.clear();
  decoder_.reset();
}

namespace {

// The real console: the terminal and the streams live as long as it does,
// and are made before the console that uses them.
struct ConsoleParts {
  ConsoleParts() {
    int display_fd = -1;
    bool owns = false;
    if (::isatty(1) == 1) {
      display_fd = 1;
    } else if (const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); tty >= 0) {
      display_fd = tty;
      owns = true;
    } else if (::isatty(0) == 1) {
      display_fd = 0;
    }
    if (display_fd >= 0) {
      terminal = std::make_unique<Terminal>(display_fd, owns, ::isatty(0) == 1 ? 0 : -1,
                                            locale_is_utf8());
    }
  }
  TtyStreams streams;
  std::unique_ptr<Terminal> terminal;
};

class HostConsole final : private ConsoleParts, public base::Console {
 public:
  HostConsole()
      : ConsoleParts(),
        base::Console(terminal.get(), streams.input_is_console() ? terminal.get() : nullptr,
                      streams) {}
};

}  // namespace

std::unique_ptr<base::Console> make_console() { return std::make_unique<HostConsole>(); }

}  // namespace host
