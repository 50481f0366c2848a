/*
 * Takes a lock that lasts while the caller keeps its descriptor, and splits a child's run into
 * start and finish, so that a test can act while the child waits.
 */
#include "support/held_lock.h"

#include <fcntl.h>
#include <unistd.h>

namespace talmira::test {

int holdWholeFileLock(const std::string& path, bool create) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  // Zeroed because F_OFD_SETLK requires l_pid to be 0, and an l_len of 0 reaches the file's end
  // however it grows.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

WaitingRun startWaitingRun(const ProgramCommand& command) {
  WaitingRun run;
  Stream input = openInputStream("");
  run.output = makeOutputPipe();
  run.child = startChild(command, {input, run.output.writeEnd, run.output.writeEnd});
  closeDescriptor(input);
  // While the parent held this copy, the reading end could not meet the end of the output.
  closeDescriptor(run.output.writeEnd);
  return run;
}

WaitingEnd finishWaitingRun(WaitingRun& run) {
  WaitingEnd finished;
  finished.end = reapChild(run.child);
  while (readAvailable(run.output.readEnd, finished.output)) {
  }
  closeDescriptor(run.output.readEnd);
  return finished;
}

}  // namespace talmira::test
