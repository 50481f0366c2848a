/* Preloaded into a program under test (LD_PRELOAD) to count, log and fail its
   file calls on the files of one directory. Configured by the environment,
   read once when the library is loaded:

     TALMIRA_FAULT_DIR    absolute directory that is watched, itself (as opened
                          to flush it) and its files at any depth below it;
                          unset: nothing is counted
     TALMIRA_FAULT_LOG    file that gets "<kind> <ordinal> <path>\n" for every
                          counted call, appended before the call is made; an
                          open's line names the access it asks for,
                          "open <ordinal> <rdonly|wronly|rdwr> <path>\n"
     TALMIRA_FAULT_KIND   open | pread | pwrite | ftruncate | fdatasync | close |
                          lock | rename; unset: no fault, only counting and
                          logging
     TALMIRA_FAULT_NTH    ordinal (from 1) of the call of that kind to hit; 1
     TALMIRA_FAULT_ERRNO  error name (ENOSPC, EIO, ...) or number; EIO
     TALMIRA_FAULT_MODE   once | persistent | kill | short; once
     TALMIRA_FAULT_REFUSE absolute paths separated by ':' whose every open
                          fails with EACCES, watched or not, uncounted (the
                          null device, say, which no watched directory holds)

   The open variants count as "open", read/write as "pread"/"pwrite", fsync as
   "fdatasync", an fcntl that sets a lock (F_SETLK, F_SETLKW and their
   open-file-description forms) as "lock"; fcntl's other commands pass
   uncounted; a rename counts by the path it renames to. A stream opened with fopen counts as an
   open of its descriptor, and fclose as its close. Ordinals are counted per kind and per process.
   Copies of a descriptor (dup, dup2, fcntl's F_DUPFD) are not followed; a standard stream
   that the program was started with on a watched file (a shell's "> dir/out") counts as that
   file. A failed call does not
   reach the system: a close that fails leaves its file open. EINTR is always
   injected once, so that a program that retries gets through. "short" halves
   the byte count of one pread or pwrite and does nothing to other kinds.
   A bad setting ends the process at load with exit status 125 and a message on
   stderr, so that a mistyped test cannot pass by injecting nothing.

   Built without sanitizers: it must also load into programs that have none. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "errno_names.h"

enum Kind {
  kindOpen,
  kindPread,
  kindPwrite,
  kindFtruncate,
  kindFdatasync,
  kindClose,
  kindLock,
  kindRename,
  kindCount
};
static const char* const kindNames[kindCount] = {"open",      "pread", "pwrite", "ftruncate",
                                                 "fdatasync", "close", "lock",   "rename"};

enum Mode { modeOnce, modePersistent, modeKill, modeShort };
static const char* const modeNames[] = {"once", "persistent", "kill", "short"};

/* What a counted call is to do. */
enum Action { actionPass, actionFail, actionKill, actionShort };

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenatFn)(int, const char*, int, ...);
typedef int (*CreatFn)(const char*, mode_t);
typedef ssize_t (*PreadFn)(int, void*, size_t, off_t);
typedef ssize_t (*Pread64Fn)(int, void*, size_t, off64_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef ssize_t (*Pwrite64Fn)(int, const void*, size_t, off64_t);
typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef int (*FtruncateFn)(int, off_t);
typedef int (*Ftruncate64Fn)(int, off64_t);
typedef int (*FdFn)(int);
typedef int (*FcntlFn)(int, int, ...);
typedef FILE* (*FopenFn)(const char*, const char*);
typedef int (*RenameFn)(const char*, const char*);
typedef int (*FcloseFn)(FILE*);

static struct {
  OpenFn open, open64;
  OpenatFn openat, openat64;
  CreatFn creat, creat64;
  PreadFn pread;
  Pread64Fn pread64;
  PwriteFn pwrite;
  Pwrite64Fn pwrite64;
  ReadFn read;
  WriteFn write;
  FtruncateFn ftruncate;
  Ftruncate64Fn ftruncate64;
  FdFn fdatasync, fsync, close;
  FcntlFn fcntl, fcntl64;
  FopenFn fopen, fopen64;
  FcloseFn fclose;
  RenameFn rename;
} real;

static struct {
  char dir[PATH_MAX]; /* normalised, no trailing slash; empty: watch nothing */
  size_t dirLength;
  char log[PATH_MAX]; /* empty: no log */
  int kind;           /* kindCount: no fault */
  unsigned long nth;
  int error;
  enum Mode mode;
  char refused[PATH_MAX]; /* normalised paths one after the other, each */
  size_t refusedLength;   /* ending in '\0'; 0: none */
} config;

static bool ready;
static unsigned long ordinals[kindCount];

/* The descriptors that a watched open returned, with the path they name. */
enum { trackedMax = 64 };
static struct {
  bool used;
  int fd;
  char path[PATH_MAX];
} tracked[trackedMax];

static void writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t done = real.write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes += done;
    count -= (size_t)done;
  }
}

static void refuse(const char* what, const char* value) {
  static const char prefix[] = "talmira_faults: ";
  if (real.write != NULL) {
    writeAll(STDERR_FILENO, prefix, sizeof prefix - 1);
    writeAll(STDERR_FILENO, what, strlen(what));
    writeAll(STDERR_FILENO, value, strlen(value));
    writeAll(STDERR_FILENO, "\n", 1);
  }
  _exit(125);
}

static void* lookUp(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == NULL) refuse("cannot find the libc function ", name);
  return symbol;
}

/* dlsym gives an object pointer; ISO C has no cast to a function pointer. */
#define RESOLVE(field, name)                     \
  do {                                           \
    void* symbol = lookUp(name);                 \
    memcpy(&real.field, &symbol, sizeof symbol); \
  } while (0)

static void resolveReal(void) {
  RESOLVE(write, "write"); /* first: refuse() needs it */
  RESOLVE(open, "open");
  RESOLVE(open64, "open64");
  RESOLVE(openat, "openat");
  RESOLVE(openat64, "openat64");
  RESOLVE(creat, "creat");
  RESOLVE(creat64, "creat64");
  RESOLVE(pread, "pread");
  RESOLVE(pread64, "pread64");
  RESOLVE(pwrite, "pwrite");
  RESOLVE(pwrite64, "pwrite64");
  RESOLVE(read, "read");
  RESOLVE(ftruncate, "ftruncate");
  RESOLVE(ftruncate64, "ftruncate64");
  RESOLVE(fdatasync, "fdatasync");
  RESOLVE(fsync, "fsync");
  RESOLVE(close, "close");
  RESOLVE(fcntl, "fcntl");
  RESOLVE(fcntl64, "fcntl64");
  RESOLVE(fopen, "fopen");
  RESOLVE(fopen64, "fopen64");
  RESOLVE(fclose, "fclose");
  RESOLVE(rename, "rename");
}

/* Appends the path's components to out (holding outLength bytes) one by one,
   dropping empty and "." components, so that "/d//./f" and "/d/f" match. */
static bool appendComponents(char* out, size_t* outLength, const char* path) {
  const char* p = path;
  while (*p != '\0') {
    while (*p == '/') ++p;
    const char* end = p;
    while (*end != '\0' && *end != '/') ++end;
    size_t length = (size_t)(end - p);
    if (length > 0 && !(length == 1 && p[0] == '.')) {
      if (*outLength + 1 + length >= PATH_MAX) return false;
      out[(*outLength)++] = '/';
      memcpy(out + *outLength, p, length);
      *outLength += length;
      out[*outLength] = '\0';
    }
    p = end;
  }
  return true;
}

/* The absolute, normalised form of a path given to open or openat. */
static bool absolutePath(int dirfd, const char* path, char out[PATH_MAX]) {
  size_t length = 0;
  out[0] = '\0';
  if (path[0] != '/') {
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
      if (getcwd(base, sizeof base) == NULL) return false;
    } else {
      char link[32] = "/proc/self/fd/";
      size_t at = strlen(link);
      char digits[16];
      size_t count = 0;
      unsigned value = (unsigned)dirfd;
      do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
      } while (value > 0);
      while (count > 0) link[at++] = digits[--count];
      link[at] = '\0';
      ssize_t got = readlink(link, base, sizeof base - 1);
      if (got <= 0) return false;
      base[got] = '\0';
    }
    if (!appendComponents(out, &length, base)) return false;
  }
  if (!appendComponents(out, &length, path)) return false;
  if (length == 0) strcpy(out, "/");
  return true;
}

static bool watchedPath(int dirfd, const char* path, char out[PATH_MAX]) {
  if (config.dirLength == 0 || !absolutePath(dirfd, path, out)) return false;
  return strncmp(out, config.dir, config.dirLength) == 0 &&
         (out[config.dirLength] == '/' || out[config.dirLength] == '\0');
}

static int parseErrno(const char* text) {
  for (size_t i = 0; i < errnoNameCount; ++i) {
    if (strcmp(text, errnoNames[i].name) == 0) return errnoNames[i].value;
  }
  char* end = NULL;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || value <= 0 || value > 4095)
    refuse("unknown TALMIRA_FAULT_ERRNO ", text);
  return (int)value;
}

static void readRefused(const char* list) {
  while (*list != '\0') {
    const char* end = strchr(list, ':');
    size_t length = end != NULL ? (size_t)(end - list) : strlen(list);
    char path[PATH_MAX];
    if (length == 0 || length >= PATH_MAX || list[0] != '/') {
      refuse("TALMIRA_FAULT_REFUSE must list absolute paths: ", list);
    }
    memcpy(path, list, length);
    path[length] = '\0';
    char normal[PATH_MAX];
    size_t room = sizeof config.refused - config.refusedLength;
    if (!absolutePath(AT_FDCWD, path, normal) || strlen(normal) + 1 > room) {
      refuse("TALMIRA_FAULT_REFUSE too long: ", list);
    }
    strcpy(config.refused + config.refusedLength, normal);
    config.refusedLength += strlen(normal) + 1;
    list += end != NULL ? length + 1 : length;
  }
}

static bool refusedPath(int dirfd, const char* path) {
  char absolute[PATH_MAX];
  if (config.refusedLength == 0 || !absolutePath(dirfd, path, absolute)) return false;
  for (size_t at = 0; at < config.refusedLength; at += strlen(config.refused + at) + 1) {
    if (strcmp(config.refused + at, absolute) == 0) return true;
  }
  return false;
}

static void readConfig(void) {
  config.kind = kindCount;
  const char* refused = getenv("TALMIRA_FAULT_REFUSE");
  if (refused != NULL) readRefused(refused);
  const char* dir = getenv("TALMIRA_FAULT_DIR");
  if (dir != NULL && dir[0] != '\0') {
    if (dir[0] != '/' || !absolutePath(AT_FDCWD, dir, config.dir) || strcmp(config.dir, "/") == 0) {
      refuse("TALMIRA_FAULT_DIR must be an absolute directory other than /: ", dir);
    }
    config.dirLength = strlen(config.dir);
  }
  const char* log = getenv("TALMIRA_FAULT_LOG");
  if (log != NULL && log[0] != '\0' && !absolutePath(AT_FDCWD, log, config.log)) {
    refuse("unusable TALMIRA_FAULT_LOG ", log);
  }
  const char* kind = getenv("TALMIRA_FAULT_KIND");
  if (kind == NULL || kind[0] == '\0') return;
  for (int k = 0; k < kindCount; ++k) {
    if (strcmp(kind, kindNames[k]) == 0) config.kind = k;
  }
  if (config.kind == kindCount) refuse("unknown TALMIRA_FAULT_KIND ", kind);

  config.nth = 1;
  const char* nth = getenv("TALMIRA_FAULT_NTH");
  if (nth != NULL) {
    char* end = NULL;
    config.nth = strtoul(nth, &end, 10);
    if (end == nth || *end != '\0' || config.nth == 0 || nth[0] == '-') {
      refuse("TALMIRA_FAULT_NTH must be a number from 1: ", nth);
    }
  }
  const char* error = getenv("TALMIRA_FAULT_ERRNO");
  config.error = error != NULL ? parseErrno(error) : EIO;

  config.mode = modeOnce;
  const char* mode = getenv("TALMIRA_FAULT_MODE");
  if (mode != NULL) {
    bool known = false;
    for (size_t m = 0; m < sizeof modeNames / sizeof modeNames[0]; ++m) {
      if (strcmp(mode, modeNames[m]) == 0) {
        config.mode = (enum Mode)m;
        known = true;
      }
    }
    if (!known) refuse("unknown TALMIRA_FAULT_MODE ", mode);
  }
}

static void trackStandardStreams(void);

/* Also called by every wrapper: another library's constructor may open a
   file before ours has run. */
static void makeReady(void) {
  if (ready) return;
  ready = true;
  resolveReal();
  readConfig();
  trackStandardStreams();
}

__attribute__((constructor)) static void loadFaultConfig(void) { makeReady(); }

/* One write() per line: O_APPEND keeps lines whole even when several
   processes log to the same file, and nothing waits in a buffer that a
   SIGKILL would lose. The log is opened per line so that a program that
   closes descriptors it does not know cannot take it away. */
static void logCall(int kind, unsigned long ordinal, const char* access, const char* path) {
  if (config.log[0] == '\0') return;
  char line[PATH_MAX + 64];
  size_t length = strlen(kindNames[kind]);
  memcpy(line, kindNames[kind], length);
  line[length++] = ' ';
  char digits[24];
  size_t count = 0;
  do {
    digits[count++] = (char)('0' + ordinal % 10);
    ordinal /= 10;
  } while (ordinal > 0);
  while (count > 0) line[length++] = digits[--count];
  line[length++] = ' ';
  if (access != NULL) {
    size_t accessLength = strlen(access);
    memcpy(line + length, access, accessLength);
    length += accessLength;
    line[length++] = ' ';
  }
  size_t pathLength = strlen(path);
  memcpy(line + length, path, pathLength);
  length += pathLength;
  line[length++] = '\n';

  int saved = errno;
  int fd = real.open(config.log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    writeAll(fd, line, length);
    real.close(fd);
  }
  errno = saved;
}

/* access: what an open asks for, logged with it; NULL for other calls. */
static enum Action countCallWithAccess(int kind, const char* path, const char* access) {
  unsigned long ordinal = ++ordinals[kind];
  logCall(kind, ordinal, access, path);
  if (kind != config.kind) return actionPass;
  bool later = config.mode == modePersistent && config.error != EINTR && ordinal > config.nth;
  if (ordinal != config.nth && !later) return actionPass;
  switch (config.mode) {
    case modeOnce:
    case modePersistent: return actionFail;
    case modeKill: return actionKill;
    case modeShort: return kind == kindPread || kind == kindPwrite ? actionShort : actionPass;
  }
  return actionPass;
}

static enum Action countCall(int kind, const char* path) {
  return countCallWithAccess(kind, path, NULL);
}

static const char* accessOfFlags(int flags) {
  switch (flags & O_ACCMODE) {
    case O_RDONLY: return "rdonly";
    case O_WRONLY: return "wronly";
    default: return "rdwr";
  }
}

/* fopen's "r" reads, "w" and "a" write, and a "+" anywhere does both. */
static const char* accessOfMode(const char* mode) {
  if (strchr(mode, '+') != NULL) return "rdwr";
  return mode[0] == 'r' ? "rdonly" : "wronly";
}

static int findTracked(int fd) {
  for (int i = 0; i < trackedMax; ++i) {
    if (tracked[i].used && tracked[i].fd == fd) return i;
  }
  return -1;
}

static void track(int fd, const char* path) {
  int slot = findTracked(fd); /* closed without close() and reopened */
  for (int i = 0; slot < 0 && i < trackedMax; ++i) {
    if (!tracked[i].used) slot = i;
  }
  if (slot < 0) refuse("too many watched files open at once", "");
  tracked[slot].used = true;
  tracked[slot].fd = fd;
  strcpy(tracked[slot].path, path);
}

/* The standard streams that the program was started with, where they name a watched file. */
static void trackStandardStreams(void) {
  for (int fd = 0; fd <= 2; ++fd) {
    char link[] = "/proc/self/fd/0";
    link[sizeof link - 2] = (char)('0' + fd);
    char target[PATH_MAX];
    ssize_t got = readlink(link, target, sizeof target - 1);
    if (got <= 0) continue;
    target[got] = '\0';
    char absolute[PATH_MAX];
    if (target[0] == '/' && watchedPath(AT_FDCWD, target, absolute)) track(fd, absolute);
  }
}

static enum Action countFdCall(int kind, int fd) {
  makeReady();
  int slot = findTracked(fd);
  return slot < 0 ? actionPass : countCall(kind, tracked[slot].path);
}

static int failCall(void) {
  errno = config.error;
  return -1;
}

/* The crash right after the call: nothing of the program runs any more. */
static void finishCall(enum Action action) {
  if (action == actionKill) {
    kill(getpid(), SIGKILL);
    _exit(137);
  }
}

static size_t transferCount(enum Action action, size_t count) {
  return action == actionShort ? count / 2 : count;
}

/* A descriptor that an open returned: watched, or no longer the one that was. */
static void noteOpened(int fd, bool watched, const char* absolute) {
  if (watched && fd >= 0) {
    track(fd, absolute);
  } else if (fd >= 0 && findTracked(fd) >= 0) {
    tracked[findTracked(fd)].used = false; /* closed without close(), as by close_range */
  }
}

enum OpenVariant { viaOpen, viaOpen64, viaOpenat, viaOpenat64, viaCreat, viaCreat64 };

static int openFile(enum OpenVariant variant, int dirfd, const char* path, int flags, mode_t mode) {
  makeReady();
  if (refusedPath(dirfd, path)) {
    errno = EACCES;
    return -1;
  }
  char absolute[PATH_MAX];
  bool watched = watchedPath(dirfd, path, absolute);
  enum Action action =
      watched ? countCallWithAccess(kindOpen, absolute, accessOfFlags(flags)) : actionPass;
  if (action == actionFail) return failCall();
  int fd = -1;
  switch (variant) {
    case viaOpen: fd = real.open(path, flags, mode); break;
    case viaOpen64: fd = real.open64(path, flags, mode); break;
    case viaOpenat: fd = real.openat(dirfd, path, flags, mode); break;
    case viaOpenat64: fd = real.openat64(dirfd, path, flags, mode); break;
    case viaCreat: fd = real.creat(path, mode); break;
    case viaCreat64: fd = real.creat64(path, mode); break;
  }
  noteOpened(fd, watched, absolute);
  finishCall(action);
  return fd;
}

static FILE* openStream(bool large, const char* path, const char* mode) {
  makeReady();
  char absolute[PATH_MAX];
  bool watched = watchedPath(AT_FDCWD, path, absolute);
  enum Action action =
      watched ? countCallWithAccess(kindOpen, absolute, accessOfMode(mode)) : actionPass;
  if (action == actionFail) {
    errno = config.error;
    return NULL;
  }
  FILE* stream = large ? real.fopen64(path, mode) : real.fopen(path, mode);
  if (stream != NULL) noteOpened(fileno(stream), watched, absolute);
  finishCall(action);
  return stream;
}

/* The mode argument exists only when the flags ask for a new file. */
#define OPEN_MODE(flags, mode)                                        \
  do {                                                                \
    if (((flags)&O_CREAT) != 0 || ((flags)&O_TMPFILE) == O_TMPFILE) { \
      va_list arguments;                                              \
      va_start(arguments, flags);                                     \
      (mode) = va_arg(arguments, mode_t);                             \
      va_end(arguments);                                              \
    }                                                                 \
  } while (0)

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  return openFile(viaOpen, AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  return openFile(viaOpen64, AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  return openFile(viaOpenat, dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  return openFile(viaOpenat64, dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  return openFile(viaCreat, AT_FDCWD, path, O_CREAT | O_WRONLY, mode);
}

int creat64(const char* path, mode_t mode) {
  return openFile(viaCreat64, AT_FDCWD, path, O_CREAT | O_WRONLY, mode);
}

FILE* fopen(const char* path, const char* mode) { return openStream(false, path, mode); }

FILE* fopen64(const char* path, const char* mode) { return openStream(true, path, mode); }

ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
  enum Action action = countFdCall(kindPread, fd);
  if (action == actionFail) return failCall();
  ssize_t done = real.pread(fd, bytes, transferCount(action, count), offset);
  finishCall(action);
  return done;
}

ssize_t pread64(int fd, void* bytes, size_t count, off64_t offset) {
  enum Action action = countFdCall(kindPread, fd);
  if (action == actionFail) return failCall();
  ssize_t done = real.pread64(fd, bytes, transferCount(action, count), offset);
  finishCall(action);
  return done;
}

ssize_t read(int fd, void* bytes, size_t count) {
  enum Action action = countFdCall(kindPread, fd);
  if (action == actionFail) return failCall();
  ssize_t done = real.read(fd, bytes, transferCount(action, count));
  finishCall(action);
  return done;
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  enum Action action = countFdCall(kindPwrite, fd);
  if (action == actionFail) return failCall();
  ssize_t done = real.pwrite(fd, bytes, transferCount(action, count), offset);
  finishCall(action);
  return done;
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
  enum Action action = countFdCall(kindPwrite, fd);
  if (action == actionFail) return failCall();
  ssize_t done = real.pwrite64(fd, bytes, transferCount(action, count), offset);
  finishCall(action);
  return done;
}

ssize_t write(int fd, const void* bytes, size_t count) {
  enum Action action = countFdCall(kindPwrite, fd);
  if (action == actionFail) return failCall();
  ssize_t done = real.write(fd, bytes, transferCount(action, count));
  finishCall(action);
  return done;
}

int ftruncate(int fd, off_t length) {
  enum Action action = countFdCall(kindFtruncate, fd);
  if (action == actionFail) return failCall();
  int result = real.ftruncate(fd, length);
  finishCall(action);
  return result;
}

int ftruncate64(int fd, off64_t length) {
  enum Action action = countFdCall(kindFtruncate, fd);
  if (action == actionFail) return failCall();
  int result = real.ftruncate64(fd, length);
  finishCall(action);
  return result;
}

int rename(const char* from, const char* to) {
  makeReady();
  char absolute[PATH_MAX];
  enum Action action =
      watchedPath(AT_FDCWD, to, absolute) ? countCall(kindRename, absolute) : actionPass;
  if (action == actionFail) return failCall();
  int result = real.rename(from, to);
  finishCall(action);
  return result;
}

int fdatasync(int fd) {
  enum Action action = countFdCall(kindFdatasync, fd);
  if (action == actionFail) return failCall();
  int result = real.fdatasync(fd);
  finishCall(action);
  return result;
}

int fsync(int fd) {
  enum Action action = countFdCall(kindFdatasync, fd);
  if (action == actionFail) return failCall();
  int result = real.fsync(fd);
  finishCall(action);
  return result;
}

static int controlFile(bool large, int fd, int command, void* argument) {
  bool locking = command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
                 command == F_OFD_SETLKW;
  enum Action action = locking ? countFdCall(kindLock, fd) : actionPass;
  if (action == actionFail) return failCall();
  int result = large ? real.fcntl64(fd, command, argument) : real.fcntl(fd, command, argument);
  finishCall(action);
  return result;
}

/* The third argument is an int or a pointer, or absent, as the command says;
   taken as a pointer and passed on as one, as libc itself reads it. */
#define CONTROL_ARGUMENT(command, argument) \
  do {                                      \
    va_list arguments;                      \
    va_start(arguments, command);           \
    (argument) = va_arg(arguments, void*);  \
    va_end(arguments);                      \
  } while (0)

int fcntl(int fd, int command, ...) {
  void* argument = NULL;
  CONTROL_ARGUMENT(command, argument);
  return controlFile(false, fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  void* argument = NULL;
  CONTROL_ARGUMENT(command, argument);
  return controlFile(true, fd, command, argument);
}

int close(int fd) {
  makeReady();
  int slot = findTracked(fd);
  if (slot < 0) return real.close(fd);
  enum Action action = countCall(kindClose, tracked[slot].path);
  if (action == actionFail) return failCall();
  tracked[slot].used = false;
  int result = real.close(fd);
  finishCall(action);
  return result;
}

int fclose(FILE* stream) {
  makeReady();
  int slot = stream != NULL ? findTracked(fileno(stream)) : -1;
  if (slot < 0) return real.fclose(stream);
  enum Action action = countCall(kindClose, tracked[slot].path);
  if (action == actionFail) {
    errno = config.error;
    return EOF;
  }
  tracked[slot].used = false;
  int result = real.fclose(stream);
  finishCall(action);
  return result;
}
