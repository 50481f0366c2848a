// What a run publishes, built by hand from the report's rules: the report
// lines, their console echo, the score log, the encoded message texts and the
// entries of the message index.
#pragma once

#include "support/failure_report.h"
#include "support/stored_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::test {

// A participating race in ranked order with its report line.
struct Standing {
  int16_t raceNumber = 0;
  std::string line;  // from raceLine
};

// The name padded with blanks to 20 bytes (as writeGame pads it), a blank,
// the 6-character score text and the closing carriage return.
std::string raceLine(const std::string& name, const std::string& scoreText);

struct Report {
  std::vector<std::string> lines;   // line 1, the heading, first; each ends in 13
  std::vector<int16_t> recipients;  // the participating races in ranked order
};

// The heading, an empty line, the turn line (such as "Turno 17"), an empty
// line and the race lines.
Report makeReport(const std::string& turnLine, const std::vector<Standing>& ranked);

// Lines 2 on as they reach a file or a pipe: a zero byte left out, 13 and 10
// each written as 13 10; then the closing empty line.
std::string consoleEcho(const Report& report);

// Lines 2 on, each followed by a line feed.
std::string logText(const Report& report);

// The length of one message text: all lines, the heading included.
int32_t totalLength(const Report& report);

// The entries and the texts that an append of the report adds, one per
// recipient, the first text at firstPosition.
std::string newEntries(const Report& report, int32_t firstPosition);
std::string newTexts(const Report& report);
}  // namespace talmira::test
