#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace talmira::test {

namespace {

// The child's report of a failed step before exec; nothing arrives when the
// exec succeeds, since the pipe closes on exec.
struct StartFailure {
  int step;
  int error;
};

enum StartStep {
  startingSession,
  takingTerminal,
  placingStreams,
  changingDirectory,
  limitingAddressSpace,
  droppingRights,
  executing
};
constexpr const char* stepNames[] = {
    "starting a session", "taking the terminal",        "placing its standard streams",
    "changing directory", "limiting its address space", "dropping root's rights",
    "executing it"};

std::vector<std::string> mergedEnvironment(const std::vector<EnvChange>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const EnvChange& change : changes) {
    const std::string prefix = change.name + "=";
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (change.value) entries.push_back(prefix + *change.value);
  }
  return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void failStart(int reportFd, StartStep step) {
  const StartFailure failure{step, errno};
  ssize_t ignored = write(reportFd, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

constexpr uid_t nobody = 65534;

[[noreturn]] void becomeProgram(const ChildStreams& streams, const char* directory,
                                uint64_t addressSpaceLimit, RunAs user, char* const* argv,
                                char* const* envp, int reportFd) {
  // Ignored signals and the blocked mask survive exec; the program must
  // start as from a shell.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
    sigaction(signalNumber, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (setsid() < 0) failStart(reportFd, startingSession);
  if (streams.controllingTerminal >= 0 && ioctl(streams.controllingTerminal, TIOCSCTTY, 0) < 0) {
    failStart(reportFd, takingTerminal);
  }
  // Lift the three descriptors above 0..2 first, so that none is
  // overwritten before it has been placed.
  const int sources[3] = {streams.input, streams.output, streams.errors};
  int lifted[3];
  for (int i = 0; i < 3; ++i) {
    lifted[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
    if (lifted[i] < 0) failStart(reportFd, placingStreams);
  }
  for (int i = 0; i < 3; ++i) {
    if (dup2(lifted[i], i) < 0) failStart(reportFd, placingStreams);
  }
  // Whatever else the test process holds open (a test runner's pipes, say)
  // must not reach the program: it would take handles a test counts on.
  for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (directory != nullptr && chdir(directory) < 0) failStart(reportFd, changingDirectory);
  if (addressSpaceLimit != 0) {
    const rlimit limit{addressSpaceLimit, addressSpaceLimit};
    if (setrlimit(RLIMIT_AS, &limit) < 0) failStart(reportFd, limitingAddressSpace);
  }
  if (user == RunAs::ordinaryUser && geteuid() == 0) {
    // The program is opened while the rights are still held: the build tree may lie in a folder
    // that an ordinary user cannot enter (mktemp -d makes one of mode 0700), while the program
    // itself may be run by anyone.
    const int program = open(argv[0], O_RDONLY | O_CLOEXEC);
    if (program < 0) failStart(reportFd, executing);
    if (setgroups(0, nullptr) < 0 || setresgid(nobody, nobody, nobody) < 0 ||
        setresuid(nobody, nobody, nobody) < 0) {
      failStart(reportFd, droppingRights);
    }
    fexecve(program, argv, envp);
    failStart(reportFd, executing);
  }
  execve(argv[0], argv, envp);
  failStart(reportFd, executing);
}

}  // namespace

pid_t startChild(const ProgramCommand& command, const ChildStreams& streams) {
  std::vector<std::string> argumentStrings{command.program};
  argumentStrings.insert(argumentStrings.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv = pointersTo(argumentStrings);
  std::vector<std::string> environmentStrings = mergedEnvironment(command.environment);
  std::vector<char*> envp = pointersTo(environmentStrings);
  const char* directory =
      command.workingDirectory.empty() ? nullptr : command.workingDirectory.c_str();

  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    throw std::runtime_error("fork: " + std::string(std::strerror(error)));
  }
  if (pid == 0) {
    becomeProgram(streams, directory, command.addressSpaceLimit, command.user, argv.data(),
                  envp.data(), report[1]);
  }
  close(report[1]);

  StartFailure failure{};
  ssize_t got = -1;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == 0) return pid;
  reapChild(pid);
  if (got != static_cast<ssize_t>(sizeof failure))
    throw std::runtime_error("cannot start " + command.program);
  throw std::runtime_error("cannot start " + command.program + ": " + stepNames[failure.step] +
                           " failed: " + std::strerror(failure.error));
}

bool childHasEnded(pid_t pid) {
  siginfo_t info{};
  int result = -1;
  do {
    result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (result < 0 && errno == EINTR);
  return result < 0 || info.si_pid == pid;
}

// Through syscall, as glibc 2.36's <sys/pidfd.h> cannot be included from C++.
// A kernel before 5.3 has no pidfd: the waits then take their slices.
int endStreamOf(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

void killGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);  // in case it never got to its own session
}

ChildEnd reapChild(pid_t pid) {
  ChildEnd end;
  int status = 0;
  pid_t got = -1;
  do {
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got == pid && WIFEXITED(status)) {
    end.exitStatus = WEXITSTATUS(status);
  } else if (got == pid && WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

bool readAvailable(int fd, std::string& sink) {
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      sink.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    } else {
      return false;
    }
  }
}

void waitReadable(const std::vector<int>& fds, std::chrono::milliseconds wait) {
  std::vector<pollfd> polled;
  for (int fd : fds) {
    if (fd >= 0) polled.push_back(pollfd{fd, POLLIN, 0});
  }
  const auto milliseconds =
      static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
  if (polled.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  poll(polled.data(), polled.size(), milliseconds);
}

Pipe makeOutputPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) < 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  return Pipe{ends[0], ends[1]};
}

Stream openInputStream(const std::string& path) {
  const std::string name = path.empty() ? "/dev/null" : path;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + name + ": " + std::strerror(errno));
  return fd;
}

void closeDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace talmira::test
