/*
 * Turns either kind of ending into an exit status, closing the files on both ways out. A failure
 * is first formatted into a fixed-size record and written straight to standard output. Only then
 * are the files closed, and the wait for a key comes last, so no file stays open while the user is
 * away.
 */
#include "run/run_end.h"

#include "files/file_closing.h"
#include "platform/platform.h"

#include <cstring>
#include <string_view>

namespace talmira {

namespace {

void writeRaw(const char* bytes, size_t count) {
  writeStandardOutput(reinterpret_cast<const uint8_t*>(bytes), count);
}

// The text has to fit: the array holds the cut message, the place and both line ends, no more.
void append(FailureReport& report, std::string_view text) {
  std::memcpy(report.bytes + report.length, text.data(), text.size());
  report.length += text.size();
}

void appendHex4(FailureReport& report, uint16_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  char hex[4];
  // Highest digit first, by shifts of 12, 8, 4 and 0: 7 becomes 0007.
  for (int i = 0; i < 4; ++i) hex[i] = digits[(value >> (12 - 4 * i)) & 0xF];
  append(report, {hex, sizeof hex});
}

}  // namespace

FailureReport failureReport(const char* message, RunPlace place) {
  FailureReport report;
  append(report, "\r\n");
  append(report, std::string_view(message).substr(0, longestFailureText));
  if (place.phase != 0) {
    append(report, " in module TALMIRA  at address ");
    appendHex4(report, place.phase);
    append(report, ":");
    appendHex4(report, place.call);
  }
  append(report, "\r\n");
  return report;
}

int reportRunFailure(const char* message, RunPlace place, ConsoleUser user) {
  // The report bypasses the console writer: no column count, no wrapping.
  FailureReport report = failureReport(message, place);
  writeRaw(report.bytes, report.length);
  closeAllFiles();
  if (user == ConsoleUser::present && place.phase != 0) {
    static constexpr char prompt[] = "\r\nHit any key to return to system";
    writeRaw(prompt, sizeof prompt - 1);
    waitForKeyPress();
    writeRaw("\r\n", 2);
  }
  return exitFailed;
}

int endRun() {
  closeAllFiles();
  return exitNormal;
}

}  // namespace talmira
