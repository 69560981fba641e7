#include "host/posix/posix_processes.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "host/posix/blocked_signals.h"
#include "host/posix/child_process.h"
#include "host/posix/end_signals.h"
#include "host/posix/failure.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/search_path.h"
#include "host/posix/shell_environment.h"
#include "host/posix/signal_dispositions.h"
#include "host/posix/system_calls.h"

extern char** environ;

namespace host {
namespace {

constexpr const char* kToolSubdir = "libexec/rotulix";

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A regular file with an execute bit. Whether this user may execute it is
// found when it is started.
bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// A compiled program (an ELF file), not a script: what a stand-in for our
// extractor in the tool directory would be is never started to serve.
bool is_program_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  const bool elf = ::read(fd, magic, sizeof magic) == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
  ::close(fd);
  return elf;
}

// The shell's $? for a wait status.
int shell_status(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts program with argv and env and waits for its end. Interrupt and
// quit that reach Rotulix meanwhile are the command's, and so is its end
// by one of them; SIGTERM and SIGHUP are handed on to the command, which
// is waited for, and then end the run. An end signal that came before
// (a Ctrl-C typed between two commands among them) starts nothing.
base::CommandEnd spawn_and_wait(const std::string& program, const std::vector<std::string>& argv,
                                const std::vector<std::string>& env) {
  base::CommandEnd end;
  BlockAllSignals blocked;
  if (const int signal = pending_end_signal()) {
    end.end_signal = signal;
    return end;
  }
  std::vector<char*> args = exec_pointers(argv);
  std::vector<char*> envp = exec_pointers(env);
  pid_t pid = -1;
  if (const int error = system_calls().start_program(&pid, program.c_str(), args.data(), envp.data())) {
    end.start_failure = failure_from_errno(error);
    return end;
  }

  sigset_t waited;
  sigemptyset(&waited);
  // A signal ignored at the start is not waited for: blocked, it would be
  // kept for the wait, where it would count though Rotulix ignores it.
  for (int signal : {SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    if (!ignored_at_start(signal)) sigaddset(&waited, signal);
  }
  // The other signals go as they always do (a resized terminal, a stop).
  blocked.open_all_but(waited);
  int status = 0;
  for (;;) {
    siginfo_t info{};
    const int signal = system_calls().sigwaitinfo(&waited, &info);
    if (signal == SIGCHLD || (signal < 0 && errno != EINTR)) {
      // The SIGCHLD is taken: an interrupted look must be made again here,
      // as no second one may come to wake the wait.
      pid_t got;
      do {
        got = system_calls().waitpid(pid, &status, signal < 0 ? 0 : WNOHANG);
      } while (got < 0 && errno == EINTR);
      if (got == pid || got < 0) break;
    } else if (signal == SIGINT || signal == SIGQUIT) {
      end.interrupted = true;
    } else if (signal == SIGTERM || signal == SIGHUP) {
      note_end_signal(signal);
      // Told to end: the command is told too, and waited for. /bin/sh runs
      // the command as a child of its own, which a signal to the shell alone
      // would leave running; when Rotulix leads its process group (a job of
      // a shell, a session of its own) the whole group is told, Rotulix
      // included, which has it blocked until the command is gone.
      if (::getpgrp() == ::getpid()) ::kill(0, signal);
      else ::kill(pid, signal);
      status = reap(pid);
      end.end_signal = signal;
      break;
    }
  }
  end.status = shell_status(status);
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) end.interrupted = true;
  return end;
}

// The value of the entry NAME=..., the last one as the shell takes it.
std::string_view last_value(const std::vector<std::string>& env, std::string_view prefix) {
  std::string_view value;
  for (const std::string& entry : env) {
    if (entry.starts_with(prefix)) value = std::string_view(entry).substr(prefix.size());
  }
  return value;
}

// Entries the shell reads in ways of its own: the current directory (an
// empty or relative entry) or an option after '%'.
bool path_shell_only(std::string_view path) {
  const std::vector<std::string_view> entries = search_path_entries(path);
  return std::any_of(entries.begin(), entries.end(), [](std::string_view entry) {
    return !absolute_entry(entry) || entry.find('%') != std::string_view::npos;
  });
}

}  // namespace

std::vector<std::string> PosixProcesses::environment() {
  std::vector<std::string> out;
  std::size_t count = 0;
  while (environ != nullptr && environ[count] != nullptr) ++count;
  out.reserve(count);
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

std::optional<std::string> PosixProcesses::find_program(const std::string& name, const std::string& search_path) {
  if (name.empty()) return std::nullopt;
  for (const std::string_view dir : search_path_entries(search_path)) {
    if (!absolute_entry(dir)) continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

base::CommandEnd PosixProcesses::run_and_wait(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& env) {
  if (argv.empty()) return base::CommandEnd{base::Failure::kOther};
  return spawn_and_wait(argv[0], argv, env);
}

bool PosixProcesses::current_directory(std::string& out) {
  const base::Failure f = directory_source_ != nullptr ? directory_source_->current_directory(out)
                                                       : read_current_directory(directory_name_, out);
  return f == base::Failure::kNone;
}

const std::optional<std::vector<std::string>>& PosixProcesses::handed_on(const std::vector<std::string>& env) {
  const bool in_known = current_directory(directory_now_);
  if (!handed_on_known_ || !in_known || handed_on_in_ != directory_now_ || handed_on_from_ != env) {
    handed_on_ = shell_environment(env);
    handed_on_known_ = in_known;
    handed_on_in_ = in_known ? directory_now_ : "";
    handed_on_from_ = env;
  }
  return handed_on_;
}

base::CommandEnd PosixProcesses::run_simple_command(const std::vector<std::string>& words,
                                                    const std::vector<std::string>& env) {
  const base::CommandEnd not_started{base::Failure::kOther};
  if (words.empty() || words[0].empty()) return not_started;
  const std::optional<std::vector<std::string>>& handed_on = this->handed_on(env);
  if (!handed_on) return not_started;
  std::optional<std::string> program;
  if (words[0].find('/') != std::string::npos) {
    program = words[0];
  } else {
    const std::string_view path = last_value(*handed_on, "PATH=");
    if (path_shell_only(path)) return not_started;
    program = find_program(words[0], std::string(path));
  }
  if (!program) return base::CommandEnd{base::Failure::kFileNotFound};
  base::CommandEnd end;
  std::optional<base::CommandEnd> served;
  if (served_by_resident(*program)) served = resident_.run(*program, words, *handed_on);
  end = served ? *served : spawn_and_wait(*program, words, *handed_on);
  // Only our own extractors give this status that meaning; from any other
  // program it is a status like the others.
  if (end.status == kOutputNotWrittenStatus && in_tool_directory(*program)) end.output_not_written = true;
  return end;
}

bool PosixProcesses::served_by_resident(const std::string& program) {
  if (!resident_known_) {
    resident_known_ = true;
    const char* wanted = ::getenv("ROTULIX_RESIDENT");
    struct rlimit cpu {};
    const bool unlimited = ::getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_cur == RLIM_INFINITY;
    const std::optional<std::string> tools = tool_directory();
    struct stat st {};
    if ((wanted == nullptr || std::string_view(wanted) != "0") && unlimited && tools &&
        ::stat((*tools + "/pkunzip").c_str(), &st) == 0 && S_ISREG(st.st_mode) && is_program_file(*tools + "/pkunzip")) {
      resident_allowed_ = true;
      extractor_device_ = st.st_dev;
      extractor_inode_ = st.st_ino;
    }
  }
  if (!resident_allowed_) return false;
  struct stat st {};
  return ::stat(program.c_str(), &st) == 0 && st.st_dev == extractor_device_ && st.st_ino == extractor_inode_;
}

bool PosixProcesses::in_tool_directory(const std::string& program) {
  const std::optional<std::string> tools = tool_directory();
  const std::size_t slash = program.find_last_of('/');
  if (!tools || tools->empty() || slash == std::string::npos) return false;
  std::string_view dir(*tools);
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return std::string_view(program).substr(0, slash) == dir;
}

}  // namespace host
