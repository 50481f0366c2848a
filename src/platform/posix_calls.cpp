#include "platform/posix_calls.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace talmira {

namespace {

int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int realFcntl(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }
int realFstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int realLstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int realStat(const char* path, struct stat* info) { return ::stat(path, info); }

}  // namespace

const PosixCalls realPosixCalls = {
    .open = realOpen,
    .close = ::close,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .read = ::read,
    .write = ::write,
    .ftruncate = ::ftruncate,
    .fdatasync = ::fdatasync,
    .fcntl = realFcntl,
    .fstat = realFstat,
    .lstat = realLstat,
    .stat = realStat,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .readlink = ::readlink,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .getcwd = ::getcwd,
    .rename = ::rename,
    .unlink = ::unlink,
};
PosixCalls posixCalls = realPosixCalls;

OsFault faultOf(int error, PosixCall call) {
  if (call == PosixCall::workingDirectory) {
    // The working directory is gone, or too deep to name.
    if (error == ERANGE || error == ENAMETOOLONG) return OsFault::nameTooLong;
    return error == ENOMEM ? OsFault::outOfMemory : OsFault::pathNotFound;
  }
  if (call == PosixCall::lock) {
    // A lock that another holds refuses with either code; a file system that
    // keeps no locks (some network file systems, a kernel without
    // open-file-description locks) with one of the others.
    if (error == EAGAIN || error == EACCES) return OsFault::sharingViolation;
    if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) return OsFault::locksUnsupported;
  }
  switch (error) {
    // Creating a file whose name was not found means its directory is gone.
    case ENOENT: return call == PosixCall::open ? OsFault::fileNotFound : OsFault::pathNotFound;
    case ENOTDIR:
    case ELOOP: return OsFault::pathNotFound;
    case EACCES:
    case EPERM: return OsFault::accessRefused;
    case EROFS: return OsFault::writeProtected;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    // A creation that must make the file anew (O_EXCL) meets any entry there, a link too.
    case EEXIST: return OsFault::sharingViolation;
    case EISDIR: return OsFault::isDirectory;
    case EMFILE:
    case ENFILE: return OsFault::noFreeHandle;
    case ENOSPC:
    case EDQUOT: return OsFault::noRoom;
    case EFBIG: return OsFault::fileTooLarge;
    case ENAMETOOLONG: return OsFault::nameTooLong;
    case EBADF: return OsFault::wrongAccess;
    case EIO: return OsFault::deviceIo;
    case ENXIO:
    case ENODEV: return OsFault::deviceUnavailable;
    case ENOMEDIUM: return OsFault::notReady;
    case EMEDIUMTYPE: return OsFault::mediaUnreadable;
    case ENOMEM: return OsFault::outOfMemory;
    default: return OsFault::other;
  }
}

}  // namespace talmira
