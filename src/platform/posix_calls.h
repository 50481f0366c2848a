// The POSIX calls through which the file layer, and the start-up that holds
// the standard streams, reach the system, as one table of plain function
// pointers holding the real calls. Tests put wrappers in their place to fail
// a chosen call with a chosen errno; nothing else in the program touches this
// table.
#pragma once

#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace talmira {

struct PosixCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* bytes, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  ssize_t (*read)(int fd, void* bytes, size_t count);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*ftruncate)(int fd, off_t length);
  int (*fdatasync)(int fd);
  // Only ever asked to set a lock: F_OFD_SETLK.
  int (*fcntl)(int fd, int command, struct flock* lock);
  int (*fstat)(int fd, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  int (*stat)(const char* path, struct stat* info);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  ssize_t (*readlink)(const char* path, char* target, size_t size);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* listing);
  int (*closedir)(DIR* listing);
  char* (*getcwd)(char* buffer, size_t size);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

extern PosixCalls posixCalls;
extern const PosixCalls realPosixCalls;

// What a failed call was doing, where an errno means different things.
enum class PosixCall : uint8_t {
  open,              // opening an existing file
  create,            // creating a missing one
  status,            // fstat, lstat, stat
  listing,           // opendir, readdir
  transfer,          // read, write, ftruncate, fdatasync, close, fchmod, fchown
  lock,              // fcntl setting a lock
  workingDirectory,  // getcwd
};

// The one mapping of errno onto the program's reasons.
OsFault faultOf(int error, PosixCall call);

}  // namespace talmira
