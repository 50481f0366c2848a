/*
 * Derives the expected console, log, index and message bytes from one Report, which makeReport
 * fills from raceLine strings and the other functions only read, so entries and texts describe the
 * same lines.
 */
#include "publish_expectations.h"

namespace talmira::test {

// Pads first and cuts after, so one expression serves any length: "Vega" gains 16 blanks, a
// 25-byte name loses its last 5.
std::string raceLine(const std::string& name, const std::string& scoreText) {
  return (name + std::string(20, ' ')).substr(0, 20) + " " + scoreText + "\r";
}

Report makeReport(const std::string& turnLine, const std::vector<Standing>& ranked) {
  Report report;
  report.lines = {"<<< PUNTEGGIO >>>\r", "\r", turnLine + "\r", "\r"};
  for (const Standing& standing : ranked) {
    report.lines.push_back(standing.line);
    report.recipients.push_back(standing.raceNumber);
  }
  return report;
}

std::string consoleEcho(const Report& report) {
  std::string echo;
  // Starts at 1 because the heading goes into the messages alone.
  for (size_t k = 1; k < report.lines.size(); ++k) {
    for (char byte : report.lines[k]) {
      if (byte == '\r' || byte == '\n') {
        echo += "\r\n";
      } else if (byte != '\0') {
        echo += byte;
      }
    }
  }
  return echo + "\r\n";
}

std::string logText(const Report& report) {
  std::string log;
  for (size_t k = 1; k < report.lines.size(); ++k) log += report.lines[k] + "\n";
  return log;
}

// With "Turno 17" and one race: 18 + 1 + 9 + 1 + 28 = 57.
int32_t totalLength(const Report& report) {
  size_t length = 0;
  for (const std::string& line : report.lines) length += line.size();
  return static_cast<int32_t>(length);
}

std::string newEntries(const Report& report, int32_t firstPosition) {
  const int32_t length = totalLength(report);
  std::string entries;
  int32_t position = firstPosition;
  for (int16_t recipient : report.recipients) {
    entries += indexEntry(recipient, position, length);
    // Each recipient gets the whole report, so an 85-byte text at 61 puts the next at 146.
    position += length;
  }
  return entries;
}

std::string newTexts(const Report& report) {
  std::string plain;
  for (const std::string& line : report.lines) plain += line;
  std::string texts;
  for (size_t k = 0; k < report.recipients.size(); ++k) texts += encoded(plain);
  return texts;
}

}  // namespace talmira::test
