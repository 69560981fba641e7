/* The floor under Rotulix's own CPU time: in DIR, for every archive name
 * (the type tag: the three characters after the first dot, any case), the
 * extractor command Rotulix starts for it, started straight from TOOLS
 * with posix_spawn (a vfork-like start, as Rotulix's) and waited for, then
 * the deletion of file_id.diz; nothing else. At its end it writes its own
 * user and system CPU time (microseconds, the commands it started not
 * included) and the number of commands to standard output, on one line.
 * What it costs is what the kernel charges any program that starts, reaps
 * and deletes once an archive.
 *
 *   start_floor TOOLS DIR */
#define _GNU_SOURCE
#include <dirent.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static long micros(struct timeval t) { return (long)t.tv_sec * 1000000L + (long)t.tv_usec; }

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: start_floor TOOLS DIR\n");
    return 2;
  }
  const char *tools = argv[1];
  if (chdir(argv[2]) != 0) {
    perror(argv[2]);
    return 1;
  }
  DIR *dir = opendir(".");
  if (dir == NULL) {
    perror(argv[2]);
    return 1;
  }
  char program[4096];
  long count = 0;
  for (struct dirent *e; (e = readdir(dir)) != NULL;) {
    const char *dot = strchr(e->d_name, '.');
    if (dot == NULL || dot == e->d_name) continue;
    const char *tag = dot + 1;
    char *args[5];
    if (strncasecmp(tag, "zip", 3) == 0) {
      args[0] = "pkunzip", args[1] = e->d_name, args[2] = "file_id.diz", args[3] = NULL;
    } else if (strncasecmp(tag, "rar", 3) == 0) {
      args[0] = "unrar", args[1] = "x", args[2] = e->d_name, args[3] = "file_id.diz", args[4] = NULL;
    } else if (strncasecmp(tag, "arj", 3) == 0) {
      args[0] = "arj", args[1] = "e", args[2] = e->d_name, args[3] = "file_id.diz", args[4] = NULL;
    } else {
      continue;
    }
    snprintf(program, sizeof program, "%s/%s", tools, args[0]);
    pid_t pid;
    if (posix_spawn(&pid, program, NULL, NULL, args, environ) != 0) {
      perror(program);
      return 1;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
    }
    unlink("file_id.diz");
    ++count;
  }
  closedir(dir);
  struct rusage self;
  getrusage(RUSAGE_SELF, &self);
  printf("%ld %ld %ld\n", micros(self.ru_utime), micros(self.ru_stime), count);
  return 0;
}
