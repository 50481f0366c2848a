// The text of the report.
#pragma once

#include "scoring/standings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace talmira {

inline constexpr int maxReportLines = 4 + raceCount;
inline constexpr int longestReportLine = 28;

struct ReportLine {
  uint8_t length = 0;
  uint8_t bytes[longestReportLine] = {};
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

// Lines 1 to lineCount, each ending in a carriage return (13): the heading,
// an empty line, the turn line, an empty line, then one line per race that
// takes part, in ranked order. lines[0] is unused.
struct ReportLines {
  ReportLine lines[maxReportLines + 1];
  int lineCount = 0;
};

// " 17", " 0", "-3": a blank before a number that is zero or positive.
std::string numberText(int16_t value);
// Tenths as six characters: a four-character integer field, ".", a digit.
std::string scoreText(int16_t score);

ReportLines buildReportLines(const Standings& standings, int16_t turnNumber);

}  // namespace talmira
