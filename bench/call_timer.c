/* Times single calls of a few programs side by side: in DIR, round after
 * round, each SIDE (an argument vector; the sides are separated by "--")
 * started straight with posix_spawn (a vfork-like start, as Rotulix's),
 * standard input, output and error on /dev/null, and waited for; the file
 * REMOVE is deleted before every call. Each round starts with the next
 * side, so no side always follows the same one. The first WARM rounds are
 * not counted. Any call that does not exit with status 0 ends the run
 * (status 1, the call named). Prints the median wall time of each side in
 * nanoseconds, one line a side, in the order given.
 *
 *   call_timer ROUNDS WARM DIR REMOVE -- SIDE... [-- SIDE...]... */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { kMaxSides = 8 };

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int by_value(const void *a, const void *b) {
  long long x = *(const long long *)a, y = *(const long long *)b;
  return (x > y) - (x < y);
}

int main(int argc, char **argv) {
  if (argc < 7 || strcmp(argv[5], "--") != 0) {
    fprintf(stderr, "usage: call_timer ROUNDS WARM DIR REMOVE -- SIDE... [-- SIDE...]...\n");
    return 2;
  }
  const long rounds = atol(argv[1]), warm = atol(argv[2]);
  const char *remove_name = argv[4];
  char **sides[kMaxSides];
  int count = 0;
  for (int i = 5; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL;  /* ends the side before it */
    if (i + 1 < argc) {
      if (count == kMaxSides) {
        fprintf(stderr, "call_timer: at most %d sides\n", kMaxSides);
        return 2;
      }
      sides[count++] = &argv[i + 1];
    }
  }
  if (rounds < 1 || warm < 0 || count == 0 || chdir(argv[3]) != 0) {
    fprintf(stderr, "call_timer: bad rounds, sides or directory\n");
    return 2;
  }
  long long *times = malloc(sizeof(long long) * (size_t)rounds * (size_t)count);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
  for (long r = 0; r < warm + rounds; ++r) {
    for (int k = 0; k < count; ++k) {
      const int s = (int)((r + k) % count);
      unlink(remove_name);
      const long long start = now_ns();
      pid_t pid;
      if (posix_spawn(&pid, sides[s][0], &quiet, NULL, sides[s], environ) != 0) {
        perror(sides[s][0]);
        return 1;
      }
      int status;
      while (waitpid(pid, &status, 0) < 0) {
      }
      const long long took = now_ns() - start;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "call_timer: %s ended with status %d\n", sides[s][0], status);
        return 1;
      }
      if (r >= warm) times[(size_t)s * (size_t)rounds + (size_t)(r - warm)] = took;
    }
  }
  unlink(remove_name);
  for (int s = 0; s < count; ++s) {
    long long *t = times + (size_t)s * (size_t)rounds;
    qsort(t, (size_t)rounds, sizeof *t, by_value);
    printf("%lld\n", rounds % 2 ? t[rounds / 2] : (t[rounds / 2 - 1] + t[rounds / 2]) / 2);
  }
  free(times);
  return 0;
}
