/* A small program for the tests of the fault interposer. It makes the file
   calls named by its arguments, in order, on one current descriptor, and
   prints one line per call: the call's name and its result, or "-1" and the
   error name. Lines go out with write() at once, so a crash keeps them.

     open=PATH openat=PATH creat=PATH   opens PATH read-write (created when
                                        missing; creat: for writing only);
                                        prints "ok" on success
     openr=PATH                         opens PATH for reading only
     fopen=PATH                         opens PATH as a stream for reading
                                        and writing; prints "ok" on success
     pread=N pwrite=N                   N bytes at offset 0
     read=N write=N                     N bytes at the file offset
     ftruncate fdatasync fsync close    on the current descriptor
     lock                               an exclusive open-file-description
                                        lock of the whole file (fcntl)
     getfd                              the descriptor's flags (fcntl)
     fclose                             closes the stream of the last fopen
     stdin                              makes standard input the current
                                        descriptor; prints "ok" */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "errno_names.h"

enum { bufferSize = 4096 };

static void printLine(const char* text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t done = write(STDOUT_FILENO, text, length);
    if (done <= 0) return;
    text += done;
    length -= (size_t)done;
  }
}

static void printResult(const char* call, long result, int error, int opened) {
  char line[128];
  if (result >= 0 && opened) {
    snprintf(line, sizeof line, "%s ok\n", call);
  } else if (result >= 0) {
    snprintf(line, sizeof line, "%s %ld\n", call, result);
  } else {
    const char* name = NULL;
    for (size_t i = 0; i < errnoNameCount; ++i) {
      if (errnoNames[i].value == error) name = errnoNames[i].name;
    }
    if (name != NULL) {
      snprintf(line, sizeof line, "%s -1 %s\n", call, name);
    } else {
      snprintf(line, sizeof line, "%s -1 %d\n", call, error);
    }
  }
  printLine(line);
}

static size_t byteCount(const char* text) {
  char* end = NULL;
  unsigned long count = strtoul(text, &end, 10);
  if (end == text || *end != '\0' || count > bufferSize) {
    fprintf(stderr, "talmira_fault_probe: bad byte count %s\n", text);
    exit(2);
  }
  return count;
}

int main(int argc, char** argv) {
  static char buffer[bufferSize];
  memset(buffer, 'w', sizeof buffer);
  int fd = -1;
  FILE* stream = NULL;
  for (int i = 1; i < argc; ++i) {
    char call[32];
    const char* argument = strchr(argv[i], '=');
    size_t callLength = argument != NULL ? (size_t)(argument - argv[i]) : strlen(argv[i]);
    if (callLength >= sizeof call) callLength = sizeof call - 1;
    memcpy(call, argv[i], callLength);
    call[callLength] = '\0';
    argument = argument != NULL ? argument + 1 : "";

    long result = 0;
    int opened = 0;
    errno = 0;
    if (strcmp(call, "open") == 0) {
      result = fd = open(argument, O_RDWR | O_CREAT, 0644);
      opened = 1;
    } else if (strcmp(call, "openr") == 0) {
      result = fd = open(argument, O_RDONLY);
      opened = 1;
    } else if (strcmp(call, "openat") == 0) {
      result = fd = openat(AT_FDCWD, argument, O_RDWR | O_CREAT, 0644);
      opened = 1;
    } else if (strcmp(call, "creat") == 0) {
      result = fd = creat(argument, 0644);
      opened = 1;
    } else if (strcmp(call, "fopen") == 0) {
      stream = fopen(argument, "r+");
      result = fd = stream != NULL ? fileno(stream) : -1;
      opened = 1;
    } else if (strcmp(call, "stdin") == 0) {
      result = fd = STDIN_FILENO;
      opened = 1;
    } else if (strcmp(call, "fclose") == 0) {
      result = fclose(stream);
    } else if (strcmp(call, "pread") == 0) {
      result = pread(fd, buffer, byteCount(argument), 0);
    } else if (strcmp(call, "pwrite") == 0) {
      result = pwrite(fd, buffer, byteCount(argument), 0);
    } else if (strcmp(call, "read") == 0) {
      result = read(fd, buffer, byteCount(argument));
    } else if (strcmp(call, "write") == 0) {
      result = write(fd, buffer, byteCount(argument));
    } else if (strcmp(call, "ftruncate") == 0) {
      result = ftruncate(fd, 0);
    } else if (strcmp(call, "fdatasync") == 0) {
      result = fdatasync(fd);
    } else if (strcmp(call, "fsync") == 0) {
      result = fsync(fd);
    } else if (strcmp(call, "lock") == 0) {
      struct flock whole = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
      result = fcntl(fd, F_OFD_SETLK, &whole);
    } else if (strcmp(call, "getfd") == 0) {
      result = fcntl(fd, F_GETFD);
    } else if (strcmp(call, "close") == 0) {
      result = close(fd);
    } else {
      fprintf(stderr, "talmira_fault_probe: unknown call %s\n", argv[i]);
      return 2;
    }
    printResult(call, result, errno, opened);
  }
  return 0;
}
