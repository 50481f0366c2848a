/*
 * Formats the ranked standings as fixed-size text lines, each grown by appends, and numbers them
 * without gaps when a race takes no part.
 */
#include "scoring/report_lines.h"

#include <cstring>

namespace talmira {

namespace {

// The caller keeps within longestReportLine; a race line, 20 + 1 + 6 + 1 = 28 bytes, fills it
// exactly.
void append(ReportLine& line, std::string_view text) {
  std::memcpy(line.bytes + line.length, text.data(), text.size());
  line.length = static_cast<uint8_t>(line.length + text.size());
}

}  // namespace

std::string numberText(int16_t value) {
  // Widened to 32 bits first, so that -32768 can be negated.
  std::string digits = std::to_string(value < 0 ? -int32_t{value} : int32_t{value});
  return (value < 0 ? "-" : " ") + digits;
}

std::string scoreText(int16_t score) {
  // Truncating division, so the remainder carries the sign of the score.
  int16_t whole = static_cast<int16_t>(score / 10);
  int16_t tenth = static_cast<int16_t>(score - whole * 10);
  // A five-character number text loses its first character to the field.
  std::string field = "    " + numberText(whole);
  std::string text = field.substr(field.size() - 4);
  text += '.';
  // Only the digit is kept: for -37 the tenth is -7, and the text becomes "  -3.7".
  text += numberText(tenth).back();
  return text;
}

ReportLines buildReportLines(const Standings& standings, int16_t turnNumber) {
  ReportLines report;
  append(report.lines[1], "<<< PUNTEGGIO >>>\r");
  append(report.lines[2], "\r");
  append(report.lines[3], "Turno" + numberText(turnNumber) + "\r");
  append(report.lines[4], "\r");
  report.lineCount = 4;
  for (int i = 1; i <= raceCount; ++i) {
    const RaceEntry& row = standings.rows[i];
    if (row.active == 0) continue;
    ReportLine& line = report.lines[++report.lineCount];
    append(line, {reinterpret_cast<const char*>(row.name), raceNameLength});
    append(line, " " + scoreText(row.score) + "\r");
  }
  return report;
}

}  // namespace talmira
