// The console and the terminal on POSIX systems: bytes out, the terminal
// tests, and the closing prompt with its signal handling.
#include "platform/platform.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

namespace talmira {

namespace {

// The closing prompt's terminal settings, shared with its signal handlers.
struct KeyWait {
  termios saved{};
  termios raw{};
  volatile sig_atomic_t active = 0;      // the wait wants the raw settings
  volatile sig_atomic_t rawInForce = 0;  // they may be on the terminal now
  sigset_t caught{};                     // the signals that the wait handles
};

KeyWait keyWait;

void putSavedModesBack() {
  if (keyWait.rawInForce != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &keyWait.saved);
  keyWait.rawInForce = 0;
}

// A process group in the background leaves the terminal to the one in the
// foreground: it gets the raw settings again when it is brought back.
void putRawModesOnInForeground() {
  pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  if (keyWait.active == 0 || (foreground >= 0 && foreground != ::getpgrp())) return;
  keyWait.rawInForce = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &keyWait.raw);
}

using SignalHandler = void (*)(int);

void handleWith(int signalNumber, SignalHandler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // one handler at a time
  ::sigaction(signalNumber, &action, nullptr);
}

// Lets the signal take its default action now. It is blocked while its
// handler runs, so it is raised, then unblocked.
void actByDefault(int signalNumber) {
  handleWith(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::raise(signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// The handlers use async-signal-safe calls only.
void onEndingSignal(int signalNumber) {
  putSavedModesBack();
  actByDefault(signalNumber);  // the process ends here, as if never caught
}

void onStopSignal(int signalNumber) {
  int savedErrno = errno;
  putSavedModesBack();
  actByDefault(signalNumber);  // stopped here until continued
  handleWith(signalNumber, onStopSignal);
  // An orphaned process group does not stop, and gets no SIGCONT.
  putRawModesOnInForeground();
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  putRawModesOnInForeground();
  errno = savedErrno;
}

// The wait's handler for a signal, or none: a signal that cannot be caught,
// one that does no harm by default, or one that stays blocked for the run.
SignalHandler waitHandlerFor(int signalNumber) {
  switch (signalNumber) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGPIPE:
    case SIGXFSZ: return nullptr;
    case SIGCONT: return onContinue;
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU: return onStopSignal;
    default: return onEndingSignal;
  }
}

// Only signals that have their default action are taken over: one that the
// caller ignores stays ignored, and another handler (a sanitizer's) stays.
void handleSignalsForTheWait() {
  sigemptyset(&keyWait.caught);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    SignalHandler handler = waitHandlerFor(signalNumber);
    struct sigaction previous {};
    if (handler == nullptr || ::sigaction(signalNumber, nullptr, &previous) != 0 ||
        previous.sa_handler != SIG_DFL) {
      continue;
    }
    handleWith(signalNumber, handler);
    sigaddset(&keyWait.caught, signalNumber);
  }
}

void releaseSignalsAfterTheWait() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&keyWait.caught, signalNumber) == 1) handleWith(signalNumber, SIG_DFL);
  }
}

}  // namespace

void writeStandardOutput(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool terminalTakesUtf8() {
  // The locale is asked for only this once and put back at once: nothing
  // else in the program depends on it.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

void waitForKeyPress() {
  // The pause lets keys that were already on their way arrive, so that the
  // flush below discards them and only a key pressed after the prompt counts.
  timespec pause{0, 50'000'000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);

  // A signal during the wait puts the saved settings back before it takes
  // its course, so the terminal never stays without echo or line editing.
  bool haveModes = ::tcgetattr(STDIN_FILENO, &keyWait.saved) == 0;
  if (haveModes) {
    keyWait.raw = keyWait.saved;
    keyWait.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    keyWait.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    keyWait.raw.c_cc[VMIN] = 1;
    keyWait.raw.c_cc[VTIME] = 0;
    handleSignalsForTheWait();
    keyWait.active = 1;
    putRawModesOnInForeground();
  }
  uint8_t key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (haveModes) {
    keyWait.active = 0;
    putSavedModesBack();
    releaseSignalsAfterTheWait();
  }
}

}  // namespace talmira
