// Writes a history with the program's own writer, so that no test or benchmark writes the
// history's format by hand:
//   standings_history_maker HISTORY.csv ROWS.jsonl
//     the rows of ROWS.jsonl, one a line: a JSON object whose members are named as the history's
//     columns and hold their fields' text (an integer stands for its decimal text); a column
//     that a row does not name keeps its default.
//   standings_history_maker HISTORY.csv --turns TURNS --races RACES [--game GAME]
//     turns 1 to TURNS, every race in every turn, each place going to the next race a turn later,
//     the scores climbing; each race is named after its slot, with two of code page 437's glyphs.
//     With --game every row carries GAME and its turn a recorded time, an hour after the turn
//     before, as a history that the program recorded does.
// The rows must make a history that the program reads back, or nothing is written.
#include "history/history_columns.h"
#include "history/standings_history.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmira::tools::test {
namespace {

// Fills a row's columns from the members of one line of ROWS.jsonl; the row views the fields'
// texts, which `texts` keeps.
void readMembers(const nlohmann::json& members, StandingsRow& row, std::deque<std::string>& texts) {
  if (!members.is_object()) throw std::runtime_error("a row is not a JSON object");
  for (const auto& [name, value] : members.items()) {
    const HistoryColumn* named = nullptr;
    for (const HistoryColumn& column : historyColumns()) {
      if (column.name == name) named = &column;
    }
    if (named == nullptr) throw std::runtime_error("no column is named " + name);
    const std::string& field =
        texts.emplace_back(value.is_string() ? value.get<std::string>() : value.dump());
    if (!named->read(field, row)) throw std::runtime_error(std::string(named->refused));
  }
}

std::vector<StandingsRow> namedRows(const char* path, std::deque<std::string>& texts) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::vector<StandingsRow> rows;
  std::size_t line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    if (text.empty()) continue;
    try {
      StandingsRow row;
      readMembers(nlohmann::json::parse(text), row, texts);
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

// Turn t's time: t hours into 2027, days of 28 and months of 28 days, so that the times climb.
std::string hourOfTurn(int turn) {
  const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(2027 + turn / (24 * 28 * 12)) + "-" + two(turn / (24 * 28) % 12 + 1) + "-" +
         two(turn / 24 % 28 + 1) + "T" + two(turn % 24) + ":00:00Z";
}

// The scores stay within 16 bits up to the last turn that TURNS takes.
std::vector<StandingsRow> climbingRows(const std::string& turnsText, const std::string& racesText,
                                       std::string_view game, std::deque<std::string>& texts) {
  const int turns = countIn(turnsText, 1, 30000);
  const int races = countIn(racesText, 1, raceCount);
  std::vector<StandingsRow> rows;
  for (int turn = 1; turn <= turns; ++turn) {
    for (int rank = 1; rank <= races; ++rank) {
      const int race = (rank + turn) % races + 1;
      const std::string slot = (race < 10 ? "0" : "") + std::to_string(race);
      rows.push_back(
          {.turn = static_cast<std::int16_t>(turn),
           .rank = rank,
           .race = race,
           .name = texts.emplace_back("R\u00E9ace of slot " + slot + " \u263Axyz"),
           .score =
               static_cast<std::int16_t>(((races + 1 - rank) * 3 + turn / 10) * 10 + turn % 10),
           .planets = 40 - rank,
           .recorded = game.empty() ? std::string_view()
                                    : std::string_view(texts.emplace_back(hourOfTurn(turn))),
           .game = game});
    }
  }
  return rows;
}

int makeHistory(int argc, char** argv) {
  const bool named = argc == 3;
  const bool climbing = (argc == 6 || (argc == 8 && std::string(argv[6]) == "--game")) &&
                        std::string(argv[2]) == "--turns" && std::string(argv[4]) == "--races";
  if (!named && !climbing) {
    std::cerr << "usage: standings_history_maker HISTORY.csv ROWS.jsonl\n"
                 "       standings_history_maker HISTORY.csv --turns TURNS --races RACES"
                 " [--game GAME]\n";
    return 2;
  }
  try {
    std::deque<std::string> texts;  // what the rows view
    const std::vector<StandingsRow> rows =
        named ? namedRows(argv[2], texts)
              : climbingRows(argv[3], argv[5], argc == 8 ? argv[7] : "", texts);
    const std::string history = formatHistory(rows);
    std::vector<StandingsRow> again;
    HistoryProblem problem;
    if (!parseHistory(history, again, texts, problem)) {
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
