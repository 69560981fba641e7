/*
 * Runs a child with fork and execve, then collects how it ended and what it wrote. Its streams are
 * files in a scratch directory rather than pipes, so much output cannot block the child while the
 * parent only polls. The files are read once the child has been reaped.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <thread>

extern char** environ;

namespace support {

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& o) {
  RunResult result;
  ScratchDir streams;
  const std::string in_path = streams / "in", out_path = streams / "out", err_path = streams / "err";
  write_file(in_path, o.input);
  // Both arrays are filled before the fork and borrow their characters from argv and o.env,
  // leaving the child little but system calls before execve.
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : o.env) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  const pid_t pid = ::fork();
  // A failed fork returns the defaults: not exited, status -1, signal 0.
  if (pid < 0) return result;
  if (pid == 0) {
    ::setsid();
    const int in = ::open(o.input.empty() ? "/dev/null" : in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The caller sees a failed set-up as exit status 126 and a failed execve as 127. _exit keeps
    // the child from flushing stdio buffers copied from the parent.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    // A relative argv[0] is resolved after this change of directory.
    if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (int fd : {in, out, err}) ::close(fd);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }

  const auto deadline = std::chrono::steady_clock::now() + o.deadline;
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (o.while_running) o.while_running(pid);
    if (std::chrono::steady_clock::now() > deadline) {
      // setsid made the child a group leader, so -pid also reaches descendants still in its group;
      // the second kill covers a child that has not got as far as setsid.
      result.timed_out = true;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  if (result.timed_out) result.err = "(killed at the deadline)\n" + result.err;
  return result;
}

std::vector<std::string> env_with_path(const std::string& path) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // Dropping the inherited PATH leaves the one appended below as the single entry.
    if (entry.starts_with("PATH=") || entry.starts_with("COMSPEC=")) continue;
    env.push_back(entry);
  }
  env.push_back("PATH=" + path);
  return env;
}

}  // namespace support
