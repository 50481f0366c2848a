// Running a program on a pseudo-terminal, as a user at a console would: its
// output read as it comes, keys typed, its terminal modes checked.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/child_process.h"

namespace talmira::test {

// Which standard streams are on the terminal; standard error always goes to
// a pipe.
enum class PtyLayout : uint8_t {
  inputAndOutput,  // standard input and output on the terminal
  outputOnly,      // standard output on the terminal, input from /dev/null
  inputOnly,       // standard input on the terminal, output to a pipe
};

// The terminal is 80 columns by 25 lines and starts with the system's modes
// for a new terminal (canonical input, echo, ICRNL, ISIG), except that
// output post-processing (OPOST, ONLCR) is off, so that `terminal` holds the
// program's bytes exactly. It is the program's controlling terminal, in a
// session of its own. The destructor kills the program and what it started
// if it is still running.
struct PtySession {
  // Throws std::runtime_error when the terminal or the program cannot be had.
  PtySession(const ProgramCommand& command, PtyLayout layout);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  PtyLayout layout;
  pid_t pid = -1;
  int master = -1;           // kept open to the end, for the modes
  bool terminalOpen = true;  // false once the program's side has closed
  int outputPipe = -1;
  int errorPipe = -1;
  termios modesAtStart{};  // as set up, before the program ran

  std::string terminal;  // what came out of the terminal: output and echo
  std::string out;       // standard output through the pipe (inputOnly)
  std::string err;       // standard error
  bool ended = false;
  bool timedOut = false;  // waitForExit ran out of time and killed it
  ChildEnd end;           // valid once ended
};

// Waits until `text` has appeared in the program's standard output (the
// terminal, or the pipe for inputOnly). False when the program ended or the
// time passed first.
bool waitForOutput(PtySession& session, std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Sends bytes to the terminal as typed keys. Throws when they cannot be sent.
void typeKeys(PtySession& session, std::string_view keys);

// Lets the program run for `wait` (reading its output); true when it is
// still running then.
bool stillRunningAfter(PtySession& session, std::chrono::milliseconds wait);

// Waits for the program's end, reading its output; when the time passes, it
// is killed with SIGKILL, timedOut is set and the result is false.
bool waitForExit(PtySession& session, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The terminal's modes now, read from the master side; usable after the end.
termios terminalModes(const PtySession& session);

// Flags, control characters and speeds equal.
bool sameTerminalModes(const termios& left, const termios& right);

// For failure messages: the flags and control characters in hexadecimal.
std::string describeTerminalModes(const termios& modes);

}  // namespace talmira::test
