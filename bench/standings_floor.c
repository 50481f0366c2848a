/* The floor of a talmira-standings recording: what a run that records a turn
 * and writes its page (and its feed) cannot do without, in one process. The
 * history is read whole; then each file's bytes, filler of the length that
 * the real run writes (the bench script takes them from a reference run's
 * files), go to its .new, forced to the disk as the program forces them
 * (fdatasync); once every one is written they are renamed over their places
 * in the given order, the directory flushed after each rename, as the
 * program keeps that order through a power cut.
 *
 *   standings_floor HISTORY FILE BYTES [FILE BYTES]...
 *
 * The first FILE is usually HISTORY itself. An empty history, or any failed
 * call, ends the program with status 1. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { fileLimit = 8, pathLimit = 4096 };

static void fail(const char* what) {
  perror(what);
  exit(1);
}

static long lengthAt(char** argv, int i) {
  char* end = NULL;
  long value = strtol(argv[i], &end, 10);
  if (end == argv[i] || *end != '\0' || value < 0 || value > (1L << 30)) {
    fprintf(stderr, "standings_floor: '%s' is not a length\n", argv[i]);
    exit(2);
  }
  return value;
}

static void readWhole(const char* path, char** bytes, size_t* length) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path);
  size_t capacity = 1 << 20, held = 0;
  char* buffer = malloc(capacity);
  if (buffer == NULL) fail("malloc");
  for (;;) {
    if (held == capacity) {
      capacity *= 2;
      buffer = realloc(buffer, capacity);
      if (buffer == NULL) fail("realloc");
    }
    ssize_t got = read(fd, buffer + held, capacity - held);
    if (got < 0) fail(path);
    if (got == 0) break;
    held += (size_t)got;
  }
  if (close(fd) != 0) fail("close");
  *bytes = buffer;
  *length = held;
}

static void writeNew(const char* path, const char* filler, size_t length) {
  char next[pathLimit];
  snprintf(next, sizeof next, "%s.new", path);
  int fd = open(next, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(next);
  for (size_t done = 0; done < length;) {
    ssize_t wrote = write(fd, filler + done, length - done);
    if (wrote < 0) fail(next);
    done += (size_t)wrote;
  }
  if (fdatasync(fd) != 0) fail("fdatasync");
  if (close(fd) != 0) fail("close");
}

static void renameNew(const char* path) {
  char next[pathLimit];
  char directory[pathLimit];
  snprintf(next, sizeof next, "%s.new", path);
  if (rename(next, path) != 0) fail(path);
  snprintf(directory, sizeof directory, "%s", path);
  int fd = open(dirname(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(directory);
  if (fdatasync(fd) != 0) fail("fdatasync");
  if (close(fd) != 0) fail("close");
}

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0 || (argc - 2) / 2 > fileLimit) {
    fprintf(stderr, "usage: standings_floor HISTORY FILE BYTES [FILE BYTES]...\n");
    return 2;
  }
  int fileCount = (argc - 2) / 2;
  long largest = 0;
  for (int k = 0; k < fileCount; ++k) {
    long length = lengthAt(argv, 3 + 2 * k);
    if (length > largest) largest = length;
  }

  char* history = NULL;
  size_t historyLength = 0;
  readWhole(argv[1], &history, &historyLength);

  char* filler = malloc((size_t)largest + 1);
  if (filler == NULL) fail("malloc");
  memset(filler, 'x', (size_t)largest);
  for (int k = 0; k < fileCount; ++k) {
    writeNew(argv[2 + 2 * k], filler, (size_t)lengthAt(argv, 3 + 2 * k));
  }
  for (int k = 0; k < fileCount; ++k) renameNew(argv[2 + 2 * k]);
  free(filler);
  free(history);
  return historyLength == 0 ? 1 : 0;
}
