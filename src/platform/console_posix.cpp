// Console, terminal and process settings on POSIX systems.
#include "platform/platform.h"

#include <fcntl.h>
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

  termios saved{};
  bool haveModes = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveModes) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  uint8_t key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void prepareProcess() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
  }
  // A closed pipe or an exceeded file size limit then shows as a failed
  // write: the console ignores it, and a file write reports it.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace talmira
