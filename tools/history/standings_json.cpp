#include "history/standings_json.h"

#include <nlohmann/json.hpp>

#include <cstddef>

namespace talmira::tools {

namespace {

using Json = nlohmann::ordered_json;

Json standingsOf(const std::vector<StandingsRow>& rows, std::size_t first, std::size_t end) {
  Json list = Json::array();
  for (std::size_t i = first; i < end; ++i) {
    const StandingsRow& row = rows[i];
    list.push_back({{"rank", row.rank},
                    {"race", row.race},
                    {"name", row.name},
                    {"score", row.score / 10.0},
                    {"planets", row.planets}});
  }
  return list;
}

}  // namespace

std::string standingsJson(std::int16_t turn, const std::vector<StandingsRow>& current,
                          const std::vector<StandingsRow>& history) {
  Json turns = Json::array();
  for (std::size_t first = 0; first < history.size();) {
    std::size_t end = first;
    while (end < history.size() && history[end].turn == history[first].turn) ++end;
    turns.push_back(
        {{"turn", history[first].turn}, {"standings", standingsOf(history, first, end)}});
    first = end;
  }
  const Json document = {{"version", standingsJsonVersion},
                         {"turn", turn},
                         {"standings", standingsOf(current, 0, current.size())},
                         {"history", std::move(turns)}};
  return document.dump(-1, ' ', true) + "\n";
}

}  // namespace talmira::tools
