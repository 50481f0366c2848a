// errno as the program knows it: the reason each code gives at each kind of
// POSIX call.
#include "platform/posix_calls.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace talmira {
namespace {

struct ErrnoCase {
  const char* name;
  int error;
  PosixCall call;
  OsFault fault;
};

TEST(PosixErrors, EachCodeAtEachKindOfCall) {
  const ErrnoCase cases[] = {
      // A name whose last component is missing; at a creation, its directory is.
      {"ENOENT", ENOENT, PosixCall::open, OsFault::fileNotFound},
      {"ENOENT", ENOENT, PosixCall::create, OsFault::pathNotFound},
      {"ENOENT", ENOENT, PosixCall::status, OsFault::pathNotFound},
      {"ENOTDIR", ENOTDIR, PosixCall::open, OsFault::pathNotFound},
      {"ELOOP", ELOOP, PosixCall::open, OsFault::pathNotFound},
      {"EACCES", EACCES, PosixCall::open, OsFault::accessRefused},
      {"EPERM", EPERM, PosixCall::transfer, OsFault::accessRefused},
      {"EROFS", EROFS, PosixCall::create, OsFault::writeProtected},
      {"EAGAIN", EAGAIN, PosixCall::transfer, OsFault::sharingViolation},
      {"EBUSY", EBUSY, PosixCall::open, OsFault::sharingViolation},
      {"ETXTBSY", ETXTBSY, PosixCall::open, OsFault::sharingViolation},
      // A creation that must make the file anew meets an entry already there.
      {"EEXIST", EEXIST, PosixCall::create, OsFault::sharingViolation},
      {"EISDIR", EISDIR, PosixCall::open, OsFault::isDirectory},
      {"EMFILE", EMFILE, PosixCall::open, OsFault::noFreeHandle},
      {"ENFILE", ENFILE, PosixCall::listing, OsFault::noFreeHandle},
      {"ENOSPC", ENOSPC, PosixCall::transfer, OsFault::noRoom},
      {"EDQUOT", EDQUOT, PosixCall::create, OsFault::noRoom},
      {"EFBIG", EFBIG, PosixCall::transfer, OsFault::fileTooLarge},
      {"EFBIG", EFBIG, PosixCall::create, OsFault::fileTooLarge},
      {"ENAMETOOLONG", ENAMETOOLONG, PosixCall::open, OsFault::nameTooLong},
      {"EBADF", EBADF, PosixCall::transfer, OsFault::wrongAccess},
      {"EIO", EIO, PosixCall::transfer, OsFault::deviceIo},
      {"ENXIO", ENXIO, PosixCall::open, OsFault::deviceUnavailable},
      {"ENODEV", ENODEV, PosixCall::transfer, OsFault::deviceUnavailable},
      {"ENOMEDIUM", ENOMEDIUM, PosixCall::open, OsFault::notReady},
      {"EMEDIUMTYPE", EMEDIUMTYPE, PosixCall::transfer, OsFault::mediaUnreadable},
      {"ENOMEM", ENOMEM, PosixCall::status, OsFault::outOfMemory},
      {"EINVAL", EINVAL, PosixCall::transfer, OsFault::other},
      {"EINTR", EINTR, PosixCall::transfer, OsFault::other},
      // A lock that another holds refuses with either code; a file system
      // that keeps no locks with one of three; any other is the code's own.
      {"EAGAIN", EAGAIN, PosixCall::lock, OsFault::sharingViolation},
      {"EACCES", EACCES, PosixCall::lock, OsFault::sharingViolation},
      {"ENOLCK", ENOLCK, PosixCall::lock, OsFault::locksUnsupported},
      {"EINVAL", EINVAL, PosixCall::lock, OsFault::locksUnsupported},
      {"EOPNOTSUPP", EOPNOTSUPP, PosixCall::lock, OsFault::locksUnsupported},
      {"EIO", EIO, PosixCall::lock, OsFault::deviceIo},
      {"ENOMEM", ENOMEM, PosixCall::lock, OsFault::outOfMemory},
      {"EBADF", EBADF, PosixCall::lock, OsFault::wrongAccess},
      // The working directory gone, or too deep to name.
      {"ERANGE", ERANGE, PosixCall::workingDirectory, OsFault::nameTooLong},
      {"ENAMETOOLONG", ENAMETOOLONG, PosixCall::workingDirectory, OsFault::nameTooLong},
      {"ENOMEM", ENOMEM, PosixCall::workingDirectory, OsFault::outOfMemory},
      {"ENOENT", ENOENT, PosixCall::workingDirectory, OsFault::pathNotFound},
      {"EACCES", EACCES, PosixCall::workingDirectory, OsFault::pathNotFound},
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(static_cast<int>(faultOf(c.error, c.call)), static_cast<int>(c.fault))
        << c.name << " at call kind " << static_cast<int>(c.call);
  }
}

}  // namespace
}  // namespace talmira
