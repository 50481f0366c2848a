/* The error codes that the fault interposer can inject and the probe names in
   its output, by their C names. Shared by the two C programs of this folder. */
#ifndef TALMIRA_ERRNO_NAMES_H
#define TALMIRA_ERRNO_NAMES_H

#include <errno.h>

struct ErrnoName {
  const char* name;
  int value;
};

static const struct ErrnoName errnoNames[] = {
    {"ENOSPC", ENOSPC},
    {"EIO", EIO},
    {"EACCES", EACCES},
    {"EDQUOT", EDQUOT},
    {"EFBIG", EFBIG},
    {"ENOMEDIUM", ENOMEDIUM},
    {"EMEDIUMTYPE", EMEDIUMTYPE},
    {"ENXIO", ENXIO},
    {"ENODEV", ENODEV},
    {"EROFS", EROFS},
    {"EAGAIN", EAGAIN},
    {"EBUSY", EBUSY},
    {"ETXTBSY", ETXTBSY},
    {"EMFILE", EMFILE},
    {"ENFILE", ENFILE},
    {"ENOENT", ENOENT},
    {"EISDIR", EISDIR},
    {"EBADF", EBADF},
    {"EPERM", EPERM},
    {"ENOTDIR", ENOTDIR},
    {"ELOOP", ELOOP},
    {"ENAMETOOLONG", ENAMETOOLONG},
    {"EINTR", EINTR},
    {"EINVAL", EINVAL},
    {"EEXIST", EEXIST},
    {"EOPNOTSUPP", EOPNOTSUPP},
    {"ENOMEM", ENOMEM},
    {"ENOLCK", ENOLCK},
};

enum { errnoNameCount = sizeof errnoNames / sizeof errnoNames[0] };

#endif
