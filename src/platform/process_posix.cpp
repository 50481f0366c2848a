// The process on POSIX systems: its arguments, and the settings a run
// makes for itself at its start.
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace talmira {

namespace {

// Something on the lowest free descriptor that takes no data: the null
// device, or else the root directory, which refuses reads and writes.
int openPlaceholder() {
  int fd = posixCalls.open("/dev/null", O_RDWR, 0);
  if (fd < 0 && errno != EMFILE) fd = posixCalls.open("/", O_RDONLY | O_DIRECTORY, 0);
  return fd;
}

// Each free descriptor among 0, 1 and 2 gets a placeholder, lowest first,
// as the system hands them out. When poll cannot tell which are free (it
// refuses three descriptors under a limit of fewer), placeholders are opened
// until one lands above 2.
bool holdStandardDescriptors() {
  pollfd streams[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  int polled = 0;
  do {
    polled = ::poll(streams, 3, 0);
  } while (polled < 0 && errno == EINTR);
  int closed = 0;
  for (const pollfd& stream : streams) {
    if (polled < 0 || (stream.revents & POLLNVAL) != 0) ++closed;
  }
  for (; closed > 0; --closed) {
    int fd = openPlaceholder();
    // At the descriptor limit no file of the run can take the place either.
    if (fd < 0) return errno == EMFILE;
    if (fd > STDERR_FILENO) {
      posixCalls.close(fd);
      break;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

int64_t monotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void pauseFor(uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool prepareProcess() {
  // Blocked, a closed pipe or an exceeded file size limit shows as a failed
  // write (EPIPE, EFBIG): the console ignores it, and a file write reports
  // it. They stay blocked to the end, so the signal is never delivered.
  sigset_t quiet;
  sigemptyset(&quiet);
  sigaddset(&quiet, SIGPIPE);
  sigaddset(&quiet, SIGXFSZ);
  ::sigprocmask(SIG_BLOCK, &quiet, nullptr);
  return holdStandardDescriptors();
}

}  // namespace talmira
