/* Preloaded into the program under measurement alone: when that process
 * ends it writes its own peak resident set size (VmHWM, in kB) and its own
 * user and system CPU time (microseconds, the commands it started not
 * included) into the file named by ROTULIX_BENCH_RSS_FILE, on one line. Both variables are taken out of the
 * environment at start, so the commands the program starts run unprobed and
 * unchanged. VmHWM belongs to the process's own memory map since its exec,
 * unlike ru_maxrss, which a parent started through vfork leaks into. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

static char out_path[4096];
static pid_t probed_pid;

static void record(void) {
  if (!out_path[0] || getpid() != probed_pid) return;
  char status[8192];
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n = read(fd, status, sizeof status - 1);
  close(fd);
  if (n <= 0) return;
  status[n] = '\0';
  const char *hwm = strstr(status, "VmHWM:");
  if (!hwm) return;
  long kb = strtol(hwm + 6, NULL, 10);
  struct rusage self;
  if (getrusage(RUSAGE_SELF, &self) != 0) return;
  char line[96];
  int len = snprintf(line, sizeof line, "%ld %ld %ld\n", kb,
                     (long)self.ru_utime.tv_sec * 1000000L + (long)self.ru_utime.tv_usec,
                     (long)self.ru_stime.tv_sec * 1000000L + (long)self.ru_stime.tv_usec);
  int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (write(out, line, (size_t)len) != len) { /* nothing to do about it */ }
  close(out);
}

__attribute__((constructor)) static void probe_start(void) {
  const char *path = getenv("ROTULIX_BENCH_RSS_FILE");
  if (path && strlen(path) < sizeof out_path) strcpy(out_path, path);
  probed_pid = getpid();
  unsetenv("ROTULIX_BENCH_RSS_FILE");
  unsetenv("LD_PRELOAD");
  atexit(record);
}

__attribute__((destructor)) static void probe_end(void) { record(); }

/* A program may leave through _exit without running atexit handlers. */
void _exit(int status) {
  record();
  syscall(SYS_exit_group, status);
  __builtin_unreachable();
}

void _Exit(int status) { _exit(status); }
