#include "standings_fixture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace talmira::test {

RunResult runStandings(const std::vector<std::string>& arguments,
                       const std::vector<EnvChange>& environment) {
  return runProgram({{TALMIRA_STANDINGS_BINARY, arguments, "", environment}});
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

std::vector<CsvRow> historyRows(const std::string& bytes) {
  const std::string header = "turn,rank,race,name,score,planets\r\n";
  if (bytes.compare(0, header.size(), header) != 0) throw std::runtime_error("no header");
  std::vector<CsvRow> rows;
  size_t at = header.size();
  while (at < bytes.size()) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (;;) {
      if (at >= bytes.size()) throw std::runtime_error("a row without its line end");
      const char c = bytes[at++];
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
    if (fields.size() != 6) throw std::runtime_error("a row of " + std::to_string(fields.size()));
    rows.push_back({.turn = fields[0],
                    .rank = fields[1],
                    .race = fields[2],
                    .name = fields[3],
                    .score = fields[4],
                    .planets = fields[5]});
  }
  return rows;
}

int tenthsOf(const std::string& score) {
  const size_t point = score.find('.');
  if (point == std::string::npos || point + 2 != score.size()) {
    throw std::runtime_error("not a score: " + score);
  }
  const bool negative = score[0] == '-';
  const int whole = std::stoi(score.substr(negative ? 1 : 0, point));
  const int tenths = whole * 10 + (score.back() - '0');
  return negative ? -tenths : tenths;
}

}  // namespace talmira::test
