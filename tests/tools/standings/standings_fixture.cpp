/*
 * Starts the two programs as child processes and gives the tests plain text to compare. Runs of
 * the standings program get a fixed clock, so the recorded time can be written out in expected
 * bytes. recordedRows builds the expected version 2 lines, while historyRows takes a written
 * history apart with its own small CSV reader. Malformed text throws std::runtime_error instead of
 * yielding partial rows.
 */
#include "standings_fixture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace talmira::test {

const char recordedTime[] = "2027-01-01T13:05:00Z";
const EnvChange fixedClock = {"SOURCE_DATE_EPOCH", "1798808700"};

RunResult runStandings(const std::vector<std::string>& arguments,
                       const std::vector<EnvChange>& environment) {
  std::vector<EnvChange> changes = {fixedClock};
  // The caller's changes follow fixedClock, so one that names SOURCE_DATE_EPOCH again comes later
  // in the list.
  changes.insert(changes.end(), environment.begin(), environment.end());
  return runProgram({{TALMIRA_STANDINGS_BINARY, arguments, "", changes}});
}

RunResult runTalmira(const std::vector<std::string>& arguments) {
  return runProgram({{TALMIRA_BINARY, arguments}});
}

std::string failurePath(const std::string& path) {
  if (!TALMIRA_ON_WINDOWS) return path;
  std::string shown = path;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

std::set<std::string> entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::set<std::string> hostFileNames(hostFiles.begin(), hostFiles.end());

const char historyHeader1[] = "turn,rank,race,name,score,planets\r\n";
const char historyHeader2[] = "turn,rank,race,name,score,planets,recorded,game\r\n";
// By: printf '\xc4\x09\xd0\x07%.0s' $(seq 500) | sha256sum, the first 16 digits.
const char smallGameMap[] = "map-4d65d895062846e2";

std::string recordedRows(const std::string& rows, const std::string& recorded,
                         const std::string& game) {
  std::string written;
  size_t at = 0;
  // Each pass copies the bytes from at up to the 13 and moves at past the 10; empty rows give an
  // empty result.
  for (size_t end = rows.find("\r\n"); end != std::string::npos; end = rows.find("\r\n", at)) {
    written += rows.substr(at, end - at) + "," + recorded + "," + game + "\r\n";
    at = end + 2;
  }
  // Bytes left after the last 13 10 are an unfinished line, which would otherwise be dropped
  // silently.
  if (at != rows.size()) throw std::runtime_error("rows without their line end");
  return written;
}

std::vector<CsvRow> historyRows(const std::string& bytes) {
  const std::string header = historyHeader2;
  if (bytes.compare(0, header.size(), header) != 0) throw std::runtime_error("no header");
  std::vector<CsvRow> rows;
  size_t at = header.size();
  while (at < bytes.size()) {
    // Starts with one empty field, so seven unquoted commas make eight fields and an empty last
    // field still counts.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (;;) {
      // An unclosed quote ends here too, since it takes the line ends after it as part of the
      // field.
      if (at >= bytes.size()) throw std::runtime_error("a row without its line end");
      const char c = bytes[at++];
      // Must be tested before the single quote: inside quotes, "" is one literal quote, so "a
      // ""b""" reads as a "b".
      if (quoted && c == '"' && at < bytes.size() && bytes[at] == '"') {
        fields.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && c == ',') {
        fields.emplace_back();
      } else if (!quoted && c == '\r') {
        if (at >= bytes.size() || bytes[at] != '\n') throw std::runtime_error("a lone 13");
        ++at;
        break;
      } else {
        fields.back() += c;
      }
    }
    if (fields.size() != 8) throw std::runtime_error("a row of " + std::to_string(fields.size()));
    rows.push_back({.turn = fields[0],
                    .rank = fields[1],
                    .race = fields[2],
                    .name = fields[3],
                    .score = fields[4],
                    .planets = fields[5],
                    .recorded = fields[6],
                    .game = fields[7]});
  }
  return rows;
}

int tenthsOf(const std::string& score) {
  const size_t point = score.find('.');
  if (point == std::string::npos || point + 2 != score.size()) {
    throw std::runtime_error("not a score: " + score);
  }
  // The sign comes from the text because the whole part of "-0.5" is 0, which can't carry it: 0 *
  // 10 + 5 is 5, returned as -5.
  const bool negative = score[0] == '-';
  const int whole = std::stoi(score.substr(negative ? 1 : 0, point));
  const int tenths = whole * 10 + (score.back() - '0');
  return negative ? -tenths : tenths;
}

}  // namespace talmira::test
