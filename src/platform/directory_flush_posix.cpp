// The flush of a directory on POSIX: an fdatasync of the directory itself.
// Every call goes through the PosixCalls table.
#include "platform/directory_flush_posix.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <fcntl.h>
#include <cerrno>
#include <string>

namespace talmira {

OsFault flushDirectory(const std::string& directory) {
  int fd = posixCalls.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    return errno == EACCES || errno == EPERM ? OsFault::none : faultOf(errno, PosixCall::open);
  }
  OsFault fault = OsFault::none;
  while (posixCalls.fdatasync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != EOPNOTSUPP) fault = faultOf(errno, PosixCall::transfer);
    break;
  }
  posixCalls.close(fd);
  return fault;
}

}  // namespace talmira
