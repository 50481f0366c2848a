/* Times two commands in alternating pairs: for every pair it runs A's
 * preparation, times one run of A, runs B's preparation and times one run of
 * B, so that both see the same state of the machine from moment to moment
 * and a slow spell falls on a pair rather than on one side.
 *
 *   pairs PAIRS WARMUP -- PREPARE_A... -- A... -- PREPARE_B... -- B...
 *
 * Each command is a program and its arguments, run without a shell, with
 * its standard output on /dev/null and its standard error inherited. A timed
 * run is one fork, exec and wait, measured with CLOCK_MONOTONIC; the
 * preparations are not timed. WARMUP pairs go first and are not printed;
 * then every pair prints one line: A's time and B's time in nanoseconds. Any
 * command that does not exit 0 ends the program with status 1. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { commandCount = 4 };

static int devNull;

static long countAt(char** argv, int i) {
  char* end = NULL;
  errno = 0;
  long value = strtol(argv[i], &end, 10);
  if (errno != 0 || end == argv[i] || *end != '\0' || value < 0 || value > 1000000) {
    fprintf(stderr, "pairs: '%s' is not a count\n", argv[i]);
    exit(2);
  }
  return value;
}

static long long now(void) {
  struct timespec t;
  if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) {
    perror("pairs: clock_gettime");
    exit(1);
  }
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Runs one command to its end; returns the nanoseconds from fork to wait. */
static long long run(char** command) {
  long long start = now();
  pid_t child = fork();
  if (child < 0) {
    perror("pairs: fork");
    exit(1);
  }
  if (child == 0) {
    if (dup2(devNull, STDOUT_FILENO) < 0) _exit(126);
    execvp(command[0], command);
    fprintf(stderr, "pairs: %s: %s\n", command[0], strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      perror("pairs: waitpid");
      exit(1);
    }
  }
  long long elapsed = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "pairs: %s did not exit 0 (wait status %d)\n", command[0], status);
    exit(1);
  }
  return elapsed;
}

int main(int argc, char** argv) {
  if (argc < 3 + 2 * commandCount) {
    fprintf(stderr, "usage: pairs PAIRS WARMUP -- PREPARE_A... -- A... -- PREPARE_B... -- B...\n");
    return 2;
  }
  long pairCount = countAt(argv, 1);
  long warmup = countAt(argv, 2);

  /* The first four "--" start the commands; each but the first also ends the
   * command before it, as its terminating null. B itself may hold a "--". */
  char** commands[commandCount];
  int found = 0;
  for (int i = 3; i < argc && found < commandCount; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    if (found > 0) argv[i] = NULL;
    commands[found++] = &argv[i + 1];
  }
  if (strcmp(argv[3], "--") != 0 || found != commandCount) {
    fprintf(stderr, "pairs: four commands, each after a '--', are needed\n");
    return 2;
  }
  for (int k = 0; k < commandCount; ++k) {
    if (commands[k][0] == NULL) {
      fprintf(stderr, "pairs: command %d is empty\n", k + 1);
      return 2;
    }
  }

  devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) {
    perror("pairs: /dev/null");
    return 1;
  }
  for (long pair = -warmup; pair < pairCount; ++pair) {
    run(commands[0]);
    long long a = run(commands[1]);
    run(commands[2]);
    long long b = run(commands[3]);
    if (pair >= 0) printf("%lld %lld\n", a, b);
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    perror("pairs: standard output");
    return 1;
  }
  return 0;
}
