// Starting a program as a child process with chosen standard streams, and
// the bookkeeping shared by the pipe runner and the terminal sessions.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talmira::test {

// One change to the parent's environment: set NAME=value, or unset NAME
// when value is nullopt.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

// What to start. The program is a path, run directly (no shell, no PATH
// search); arguments are argv[1..]. An empty workingDirectory keeps the
// parent's. An address-space limit (RLIMIT_AS, in bytes; 0: the parent's)
// is set just before the exec, so it also bounds what the exec may map.
struct ProgramCommand {
  std::string program{};
  std::vector<std::string> arguments{};
  std::string workingDirectory{};
  std::vector<EnvChange> environment{};
  uint64_t addressSpaceLimit = 0;
};

// How a child ended.
struct ChildEnd {
  int exitStatus = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;       // the terminating signal, or 0
};

// The descriptors that become the child's 0, 1 and 2. With a terminal, the
// child gets it as its controlling terminal.
struct ChildStreams {
  int input = -1;
  int output = -1;
  int errors = -1;
  int controllingTerminal = -1;
};

using Clock = std::chrono::steady_clock;

// Starts the child in a session of its own (so that it and whatever it
// starts can be killed as one group), with default signal handling. Throws
// std::runtime_error when the program cannot be started.
pid_t startChild(const ProgramCommand& command, const ChildStreams& streams);

// True once the child has ended. It stays unreaped (a zombie), so that its
// pid and process group cannot be taken by another process meanwhile.
bool childHasEnded(pid_t pid);

// Kills the child's process group, the child and whatever it started, with
// SIGKILL. Only before the child is reaped.
void killGroup(pid_t pid);

// Waits for the child's end and reaps it.
ChildEnd reapChild(pid_t pid);

// Appends what a non-blocking descriptor holds now to sink. False once it
// has ended: end of file, or an error such as a hung-up terminal.
bool readAvailable(int fd, std::string& sink);

// Waits until one of the descriptors (-1 ones are skipped) is readable or
// the time has passed.
void waitReadable(const std::vector<int>& fds, std::chrono::milliseconds wait);

// A pipe whose parent end (read) is non-blocking; both ends close on exec.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
};
Pipe makeOutputPipe();

void closeDescriptor(int& fd);

}  // namespace talmira::test
