// The POSIX calls through which the file layer, and the start-up that holds
// the standard streams, reach the system, as one table of plain function
// pointers holding the real calls. Tests put wrappers in their place to fail
// a chosen call with a chosen errno; nothing else in the program touches this
// table.
#pragma once

#include <sys/types.h>

namespace talmira {

struct PosixCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*pread)(int fd, void* bytes, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  ssize_t (*read)(int fd, void* bytes, size_t count);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*ftruncate)(int fd, off_t length);
  int (*fdatasync)(int fd);
  int (*close)(int fd);
};

extern PosixCalls posixCalls;
extern const PosixCalls realPosixCalls;

}  // namespace talmira
