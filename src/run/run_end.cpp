#include "run/run_end.h"

#include "hostdata/file_closing.h"
#include "platform/platform.h"

namespace talmira {

namespace {

void writeRaw(const std::string& bytes) {
  writeStandardOutput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void appendHex4(std::string& out, uint16_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

}  // namespace

std::string failureReport(const char* message, RunPlace place) {
  std::string report = "\r\n";
  report += message;
  if (place.phase != 0) {
    report += " in module TALMIRA  at address ";
    appendHex4(report, place.phase);
    report += ':';
    appendHex4(report, place.call);
  }
  report += "\r\n";
  return report;
}

int reportRunFailure(const char* message, RunPlace place, bool interactiveConsole) {
  // The report bypasses the console writer: no column count, no wrapping.
  writeRaw(failureReport(message, place));
  closeAllFiles();
  if (interactiveConsole && place.phase != 0) {
    writeRaw("\r\nHit any key to return to system");
    waitForKeyPress();
    writeRaw("\r\n");
  }
  return exitFailed;
}

int endRun() {
  closeAllFiles();
  return exitNormal;
}

}  // namespace talmira
