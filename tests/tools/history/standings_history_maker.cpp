// Writes a history with the program's own writer, so that no test or benchmark writes the
// history's format by hand:
//   standings_history_maker HISTORY.csv ROWS.jsonl
//     the rows of ROWS.jsonl, one a line: a JSON object whose members are named as the history's
//     columns and hold their fields' text (an integer stands for its decimal text); a column
//     that a row does not name keeps its default.
//   standings_history_maker HISTORY.csv --turns TURNS --races RACES
//     turns 1 to TURNS, every race in every turn, each place going to the next race a turn later,
//     the scores climbing; each race is named after its slot, with two of code page 437's glyphs.
// The rows must make a history that the program reads back, or nothing is written.
#include "history/history_columns.h"
#include "history/standings_history.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace talmira::tools::test {
namespace {

// Fills a row's columns from the members of one line of ROWS.jsonl.
void readMembers(const nlohmann::json& members, StandingsRow& row) {
  if (!members.is_object()) throw std::runtime_error("a row is not a JSON object");
  for (const auto& [name, value] : members.items()) {
    const HistoryColumn* named = nullptr;
    for (const HistoryColumn& column : historyColumns()) {
      if (column.name == name) named = &column;
    }
    if (named == nullptr) throw std::runtime_error("no column is named " + name);
    const std::string field = value.is_string() ? value.get<std::string>() : value.dump();
    if (!named->read(field, row)) throw std::runtime_error(std::string(named->refused));
  }
}

std::vector<StandingsRow> namedRows(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::vector<StandingsRow> rows;
  std::size_t line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    if (text.empty()) continue;
    try {
      StandingsRow row;
      readMembers(nlohmann::json::parse(text), row);
      rows.push_back(std::move(row));
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(path) + ", line " + std::to_string(line) + ": " +
                               e.what());
    }
  }
  return rows;
}

int countIn(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < low || value > high) {
    throw std::runtime_error(text + " is not a number from " + std::to_string(low) + " to " +
                             std::to_string(high));
  }
  return value;
}

// The scores stay within 16 bits up to the last turn that TURNS takes.
std::vector<StandingsRow> climbingRows(const std::string& turnsText, const std::string& racesText) {
  const int turns = countIn(turnsText, 1, 30000);
  const int races = countIn(racesText, 1, raceCount);
  std::vector<StandingsRow> rows;
  for (int turn = 1; turn <= turns; ++turn) {
    for (int rank = 1; rank <= races; ++rank) {
      const int race = (rank + turn) % races + 1;
      const std::string slot = (race < 10 ? "0" : "") + std::to_string(race);
      rows.push_back({.turn = static_cast<std::int16_t>(turn),
                      .rank = rank,
                      .race = race,
                      .name = "R\u00E9ace of slot " + slot + " \u263Axyz",
                      .score = static_cast<std::int16_t>(((races + 1 - rank) * 3 + turn / 10) * 10 +
                                                         turn % 10),
                      .planets = 40 - rank});
    }
  }
  return rows;
}

int makeHistory(int argc, char** argv) {
  const bool named = argc == 3;
  const bool climbing =
      argc == 6 && std::string(argv[2]) == "--turns" && std::string(argv[4]) == "--races";
  if (!named && !climbing) {
    std::cerr << "usage: standings_history_maker HISTORY.csv ROWS.jsonl\n"
                 "       standings_history_maker HISTORY.csv --turns TURNS --races RACES\n";
    return 2;
  }
  try {
    const std::vector<StandingsRow> rows =
        named ? namedRows(argv[2]) : climbingRows(argv[3], argv[5]);
    const std::string history = formatHistory(rows);
    std::vector<StandingsRow> again;
    HistoryProblem problem;
    if (!parseHistory(history, again, problem)) {
      throw std::runtime_error("the rows make no history: line " + std::to_string(problem.line) +
                               ": " + problem.what);
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << history;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "standings_history_maker: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace talmira::tools::test

int main(int argc, char** argv) { return talmira::tools::test::makeHistory(argc, argv); }
