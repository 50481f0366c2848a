// Starting a program as a child process with chosen standard streams, and
// the bookkeeping shared by the pipe runner and the terminal sessions. Each
// system has its own sibling: child_process.cpp (fork and exec) and
// child_process_win32.cpp (CreateProcessW with redirected handles).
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

// Whose rights the child runs with. Root, who runs CI, writes any file
// whatever its mode: an ordinary user is then the user nobody (65534), who
// is refused what a mode refuses. On Windows, where no user writes past the
// read-only attribute, the child always runs as the caller.
enum class RunAs { caller, ordinaryUser };

// What to start. The program is a path, run directly (no shell, no PATH
// search); arguments are argv[1..]. An empty workingDirectory keeps the
// parent's. An address-space limit (RLIMIT_AS, in bytes; 0: the parent's)
// is set just before the exec, so it also bounds what the exec may map; on
// Windows there is none, and asking for one throws.
struct ProgramCommand {
  std::string program{};
  std::vector<std::string> arguments{};
  std::string workingDirectory{};
  std::vector<EnvChange> environment{};
  uint64_t addressSpaceLimit = 0;
  RunAs user = RunAs::caller;
};

// How a child ended.
struct ChildEnd {
  int exitStatus = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;       // the terminating signal, or 0
};

// A running child and one end of a stream: on POSIX a pid and a descriptor;
// on Windows a process handle and a file handle, -1 (INVALID_HANDLE_VALUE)
// standing for none.
#ifdef _WIN32
using ChildId = intptr_t;
using Stream = intptr_t;
#else
using ChildId = pid_t;
using Stream = int;
#endif

// The streams that become the child's 0, 1 and 2. With a terminal (POSIX
// only), the child gets it as its controlling terminal.
struct ChildStreams {
  Stream input = -1;
  Stream output = -1;
  Stream errors = -1;
  Stream controllingTerminal = -1;
};

using Clock = std::chrono::steady_clock;

// Starts the child in a session of its own (so that it and whatever it
// starts can be killed as one group), with default signal handling. Throws
// std::runtime_error when the program cannot be started.
ChildId startChild(const ProgramCommand& command, const ChildStreams& streams);

// True once the child has ended. It stays unreaped (a zombie), so that its
// pid and process group cannot be taken by another process meanwhile.
bool childHasEnded(ChildId child);

// Kills the child's process group, the child and whatever it started, with
// SIGKILL (on Windows: the child, with TerminateProcess). Only before the
// child is reaped.
void killGroup(ChildId child);

// Waits for the child's end and reaps it.
ChildEnd reapChild(ChildId child);

// A stream that becomes readable once the child has ended, for waitReadable:
// a wait for output then ends with the child rather than a slice later. -1
// where the system gives none (Windows, whose wait is a moment anyway). The
// caller closes it.
Stream endStreamOf(ChildId child);

// Appends what a non-blocking descriptor holds now to sink. False once it
// has ended: end of file, or an error such as a hung-up terminal.
bool readAvailable(Stream stream, std::string& sink);

// Waits until one of the descriptors (-1 ones are skipped) is readable or
// the time has passed. Windows has no wait on pipes: it waits a moment.
void waitReadable(const std::vector<Stream>& streams, std::chrono::milliseconds wait);

// A pipe whose parent end (read) is non-blocking; both ends close on exec
// (on Windows: are not inherited).
struct Pipe {
  Stream readEnd = -1;
  Stream writeEnd = -1;
};
Pipe makeOutputPipe();

// A file opened for reading, to be a child's standard input; an empty path
// gives the null device. Throws std::runtime_error when it cannot be opened.
Stream openInputStream(const std::string& path);

void closeDescriptor(Stream& stream);

}  // namespace talmira::test
