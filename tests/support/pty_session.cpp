/*
 * Runs a program on a new pseudo-terminal and gathers what it writes while a test waits, types or
 * checks modes. The constructor sets the terminal up, starts the child and keeps the master side
 * and the pipes' read ends. Waiting functions loop over pump, which reads the open streams and
 * hands over to finish once the child has ended. finish does the last read, reaps the child and
 * sets ended, after which pump does nothing. Output is collected only while one of these calls
 * runs.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace talmira::test {

namespace {

// Call it straight after the failing call: errno is read only here.
[[noreturn]] void failWith(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The view points into the session's string, which the next read may reallocate, so take it afresh
// after every pump.
std::string_view standardOutput(const PtySession& session) {
  return session.layout == PtyLayout::inputOnly ? session.out : session.terminal;
}

void readStreams(PtySession& session) {
  // Only the flag changes here, because terminalModes still needs the master after the program's
  // side has closed.
  if (session.terminalOpen && !readAvailable(session.master, session.terminal))
    session.terminalOpen = false;
  if (session.outputPipe >= 0 && !readAvailable(session.outputPipe, session.out)) {
    closeDescriptor(session.outputPipe);
  }
  if (session.errorPipe >= 0 && !readAvailable(session.errorPipe, session.err))
    closeDescriptor(session.errorPipe);
}

// After the end: take what is left, stop leftover children, reap.
void finish(PtySession& session) {
  // Output written between the last read and the child's end is still buffered, so it is read once
  // more.
  readStreams(session);
  // A stream still open now is held by another process of the group. The kill comes before the
  // reap, while the pid cannot yet belong to a new process.
  if (session.terminalOpen || session.outputPipe >= 0 || session.errorPipe >= 0)
    killGroup(session.pid);
  session.end = reapChild(session.pid);
  session.ended = true;
  closeDescriptor(session.outputPipe);
  closeDescriptor(session.errorPipe);
}

// Reads output for up to `wait`, returning early on output or the end.
void pump(PtySession& session, std::chrono::milliseconds wait) {
  // Keeps finish from running twice and reaping the same pid again.
  if (session.ended) return;
  // The master keeps its number after closing, so -1 stands in for it. The 10 ms cap bounds how
  // late an end without any output is noticed.
  waitReadable({session.terminalOpen ? session.master : -1, session.outputPipe, session.errorPipe},
               std::min(wait, std::chrono::milliseconds(10)));
  readStreams(session);
  if (childHasEnded(session.pid)) finish(session);
}

// Rounds toward zero: with 0.6 ms left the result is 0, which callers take as expired.
std::chrono::milliseconds timeLeft(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

}  // namespace

PtySession::PtySession(const ProgramCommand& command, PtyLayout chosenLayout)
    : layout(chosenLayout) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  // Outside the try block, as no descriptor exists yet that would need closing.
  if (openpty(&master, &slave, nullptr, nullptr, &size) < 0) failWith("openpty");
  int nullInput = -1;
  Pipe output{};
  Pipe errors{};
  try {
    // Close-on-exec keeps stray copies out of started programs; a stray slave copy would hold the
    // terminal open. Non-blocking mode lets typeKeys get EAGAIN instead of hanging on a full
    // queue.
    if (fcntl(master, F_SETFD, FD_CLOEXEC) < 0 || fcntl(slave, F_SETFD, FD_CLOEXEC) < 0 ||
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) < 0) {
      failWith("terminal descriptors");
    }
    termios modes{};
    if (tcgetattr(slave, &modes) < 0) failWith("tcgetattr");
    // With these on, a newline from the program would arrive as carriage return and newline.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
    if (tcsetattr(slave, TCSANOW, &modes) < 0) failWith("tcsetattr");
    modesAtStart = terminalModes(*this);

    errors = makeOutputPipe();
    // The last field is the terminal itself, given in every layout, even when input or output is
    // redirected below.
    ChildStreams streams{slave, slave, errors.writeEnd, slave};
    if (layout == PtyLayout::outputOnly) {
      nullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (nullInput < 0) failWith("/dev/null");
      streams.input = nullInput;
    } else if (layout == PtyLayout::inputOnly) {
      output = makeOutputPipe();
      streams.output = output.writeEnd;
    }
    pid = startChild(command, streams);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the master is closed here too.
    for (int* fd : {&master, &slave, &nullInput, &output.readEnd, &output.writeEnd, &errors.readEnd,
                    &errors.writeEnd}) {
      closeDescriptor(*fd);
    }
    throw;
  }
  // Only the program holds its side now, so its end shows on the master.
  closeDescriptor(slave);
  closeDescriptor(nullInput);
  // While a write end stayed open here, the pipe would never report its end.
  closeDescriptor(output.writeEnd);
  closeDescriptor(errors.writeEnd);
  outputPipe = output.readEnd;
  errorPipe = errors.readEnd;
}

PtySession::~PtySession() {
  // After finish the pid is already reaped and may have been reused, so it must not be signalled
  // again.
  if (!ended) {
    killGroup(pid);
    reapChild(pid);
  }
  closeDescriptor(outputPipe);
  closeDescriptor(errorPipe);
  closeDescriptor(master);
}

// Searches everything received so far, so text from before the call matches at once. The search is
// repeated after the final read, before an ended session gives false.
bool waitForOutput(PtySession& session, std::string_view text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (standardOutput(session).find(text) == std::string_view::npos) {
    if (session.ended || timeLeft(deadline).count() <= 0) return false;
    pump(session, timeLeft(deadline));
  }
  return true;
}

void typeKeys(PtySession& session, std::string_view keys) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (!keys.empty()) {
    const ssize_t done = write(session.master, keys.data(), keys.size());
    if (done > 0) {
      // A write may take only part of the keys; the rest goes out in the next round.
      keys.remove_prefix(static_cast<size_t>(done));
    } else if (done < 0 && errno != EAGAIN && errno != EINTR) {
      failWith("typing keys");
    } else if (timeLeft(deadline).count() <= 0) {
      throw std::runtime_error("typing keys: the terminal takes no more input");
    } else {
      // The input queue is full: let the program read, and read its echo.
      pollfd writable{session.master, POLLOUT, 0};
      poll(&writable, 1, 10);
      readStreams(session);
    }
  }
}

bool stillRunningAfter(PtySession& session, std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  while (!session.ended && timeLeft(deadline).count() > 0) pump(session, timeLeft(deadline));
  return !session.ended;
}

bool waitForExit(PtySession& session, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!session.ended) {
    if (timeLeft(deadline).count() <= 0) {
      // The kill must come first, as finish waits for the child to be reaped.
      killGroup(session.pid);
      session.timedOut = true;
      finish(session);
      return false;
    }
    pump(session, timeLeft(deadline));
  }
  // After an earlier timeout the loop is skipped and the answer is still false.
  return !session.timedOut;
}

termios terminalModes(const PtySession& session) {
  termios modes{};
  if (tcgetattr(session.master, &modes) < 0) failWith("tcgetattr on the terminal");
  return modes;
}

// Compares field by field, since the structure's padding bytes may differ between equal modes.
bool sameTerminalModes(const termios& left, const termios& right) {
  return left.c_iflag == right.c_iflag && left.c_oflag == right.c_oflag &&
         left.c_cflag == right.c_cflag && left.c_lflag == right.c_lflag &&
         left.c_line == right.c_line &&
         std::equal(std::begin(left.c_cc), std::end(left.c_cc), std::begin(right.c_cc)) &&
         cfgetispeed(&left) == cfgetispeed(&right) && cfgetospeed(&left) == cfgetospeed(&right);
}

std::string describeTerminalModes(const termios& modes) {
  // The longest text is four flags of 17 characters and 11 for the line part, 79 in all.
  char text[96];
  std::snprintf(text, sizeof text, "iflag %#x oflag %#x cflag %#x lflag %#x line %u cc",
                modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag,
                static_cast<unsigned>(modes.c_line));
  std::string description = text;
  for (const cc_t c : modes.c_cc) {
    std::snprintf(text, sizeof text, " %02x", static_cast<unsigned>(c));
    description += text;
  }
  return description;
}

}  // namespace talmira::test
