/* The floor of a scoring run: only the system calls that the job cannot do
 * without, in the job's order, on the same files at the same positions, so
 * that the job's wall time can be set against it. Nothing is scored: the
 * bytes written are filler of the lengths the real run writes, which the
 * bench script measures on a reference run and passes in.
 *
 *   floor DIR CONSOLE_BYTES LOG_BYTES LINE_COUNT MESSAGE_LENGTH
 *
 * The participants come from gen.hst itself, as in the real run. Any failed
 * call ends the program with status 1. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { raceCount = 11, planetCount = 500, pdataLength = 85, xyplanLength = 6 };

static unsigned char filler[65536];

static void fail(const char* what) {
  perror(what);
  exit(1);
}

static int openIn(const char* dir, const char* name, int flags) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  int fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) fail(path);
  return fd;
}

static void readAt(int fd, void* bytes, size_t length, off_t offset) {
  if (pread(fd, bytes, length, offset) < 0) fail("pread");
}

static void writeAt(int fd, const void* bytes, size_t length, off_t offset) {
  if (pwrite(fd, bytes, length, offset) != (ssize_t)length) fail("pwrite");
}

static void flush(int fd) {
  if (fdatasync(fd) != 0) fail("fdatasync");
}

static void closeFile(int fd) {
  if (close(fd) != 0) fail("close");
}

static void writeConsole(size_t length) {
  if (length > 0 && write(STDOUT_FILENO, filler, length) < 0) fail("write");
}

static long argumentAt(char** argv, int i) {
  long value = strtol(argv[i], NULL, 10);
  if (value < 0 || value > (long)sizeof filler) {
    fprintf(stderr, "floor: argument %d out of range\n", i);
    exit(2);
  }
  return value;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: floor DIR CONSOLE_BYTES LOG_BYTES LINE_COUNT MESSAGE_LENGTH\n");
    return 2;
  }
  const char* dir = argv[1];
  size_t consoleBytes = (size_t)argumentAt(argv, 2);
  size_t logBytes = (size_t)argumentAt(argv, 3);
  long lineCount = argumentAt(argv, 4);
  long messageLength = argumentAt(argv, 5);
  if (lineCount < 1) lineCount = 1;
  memset(filler, 'x', sizeof filler);

  /* The title block goes out before any file is read, the standings later. */
  writeConsole(consoleBytes / 2);

  unsigned char name[20];
  int fd = openIn(dir, "race.nm", O_RDONLY);
  for (int i = 0; i < raceCount; ++i) readAt(fd, name, sizeof name, 330 + 20 * i);
  closeFile(fd);

  unsigned char word[2];
  int participants = 0;
  fd = openIn(dir, "gen.hst", O_RDONLY);
  for (int i = 0; i < raceCount; ++i) {
    word[0] = word[1] = 0;
    readAt(fd, word, 2, 46 + 2 * i);
    participants += word[0] != 0 || word[1] != 0;
  }
  closeFile(fd);

  fd = openIn(dir, "nextturn.hst", O_RDONLY);
  readAt(fd, word, 2, 18);
  closeFile(fd);

  unsigned char planet[pdataLength];
  unsigned char coordinates[xyplanLength];
  int pdata = openIn(dir, "pdata.hst", O_RDONLY);
  int xyplan = openIn(dir, "xyplan.dat", O_RDONLY);
  for (int k = 0; k < planetCount; ++k) {
    readAt(pdata, planet, pdataLength, 2 + pdataLength * k);
    readAt(xyplan, coordinates, xyplanLength, xyplanLength * k);
  }
  closeFile(xyplan);
  closeFile(pdata);

  fd = openIn(dir, "talmira.log", O_WRONLY);
  writeConsole(consoleBytes - consoleBytes / 2);
  if (ftruncate(fd, 0) != 0) fail("ftruncate");
  writeAt(fd, filler, logBytes, 0);
  closeFile(fd);

  int index = openIn(dir, "messpnt.ext", O_RDWR);
  /* The lock that makes two runs at once append one after the other. */
  struct flock whole = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
  if (fcntl(index, F_OFD_SETLK, &whole) != 0) fail("fcntl");
  int texts = openIn(dir, "mess.ext", O_RDWR);
  unsigned char countBytes[2] = {0, 0};
  readAt(index, countBytes, 2, 0);
  int count = (short)(countBytes[0] | countBytes[1] << 8);
  long textAt = 0;
  if (count > 0) {
    unsigned char last[8] = {0};
    readAt(index, last, 8, 2 + 8 * (off_t)(count - 1));
    long position = (long)((unsigned long)last[2] | (unsigned long)last[3] << 8 |
                           (unsigned long)last[4] << 16 | (unsigned long)last[5] << 24);
    textAt = position - 1 + (short)(last[6] | last[7] << 8);
  }
  long lineLength = messageLength / lineCount;
  unsigned char entry[8] = {0};
  for (int r = 0; r < participants; ++r) {
    for (long k = 1; k <= lineCount; ++k) {
      long length = k < lineCount ? lineLength : messageLength - lineLength * (lineCount - 1);
      writeAt(texts, filler, (size_t)length, textAt);
      textAt += length;
    }
    writeAt(index, entry, sizeof entry, 2 + 8 * (off_t)count);
    ++count;
  }
  flush(texts);
  flush(index);
  countBytes[0] = (unsigned char)count;
  countBytes[1] = (unsigned char)(count >> 8);
  writeAt(index, countBytes, 2, 0);
  flush(index);
  closeFile(texts);
  closeFile(index);
  return 0;
}
