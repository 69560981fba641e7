// The seam: the system calls of the host layer whose failures the tests
// inject, reached through one table so that a test can make any of them
// answer EINTR, ENOSPC, EBADF or a short count on an ordinary machine. They
// are the file module's opening, reading, writing, status, seek, truncation,
// closing and deletion of files and its change of directory, the standard
// streams' reads and writes, the terminal's change of modes, and the start
// of a command and the waits for it. Every entry starts as the real call;
// the table is the process's, and only tests change it.
//
// Not every call goes through it. The host's other calls are made directly:
// looking names and directories up (stat, the directory index's reading
// and inotify watch, readlink, getcwd), the locks on open files, the
// terminal's size, owner and queries and the keyboard's poll and read,
// signal dispositions and masks, and what runs only at the start or the
// end (isatty, opening /dev/tty, prctl). Their faults are met through the
// whole program, on a real pseudo-terminal or disk, not injected.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace host {

struct SystemCalls {
  int (*openat)(int dir, const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* buffer, std::size_t size);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* out);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*ftruncate)(int fd, off_t length);
  int (*unlink)(const char* path);
  int (*chdir)(const char* path);
  int (*tcsetattr)(int fd, int when, const termios* modes);
  // Starts the program at path in a new process with the signal
  // dispositions a shell would give it (signal_dispositions.h), none
  // blocked, and a limit of 0 on core files; 0, or the errno of the start,
  // that of its exec included (as posix_spawn answers).
  int (*start_program)(pid_t* pid, const char* path, char* const argv[], char* const envp[]);
  pid_t (*waitpid)(pid_t pid, int* status, int options);
  int (*sigwaitinfo)(const sigset_t* set, siginfo_t* info);
};

// The table the host layer calls through.
SystemCalls& system_calls();
// The real calls, for a test's stand-in to hand on to.
const SystemCalls& real_system_calls();

// Writes every byte, going on after EINTR and after a short count. Gives
// the number of bytes written and, when that is fewer than asked, the errno
// of the call that stopped it (0: the system took no more and said nothing).
struct Written {
  std::size_t bytes = 0;
  int error = 0;
};
Written write_fully(int fd, const char* data, std::size_t size);

// write_fully for output that has no one to report a failure to (the
// console, the start-up report): what cannot be written is dropped.
void write_all(int fd, std::string_view bytes);

}  // namespace host
