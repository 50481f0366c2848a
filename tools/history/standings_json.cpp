/*
 * Builds one line of JSON from the current turn's rows and the history. The history is cut into
 * runs of rows with equal turns, while turnStory supplies the current turn's standings and the
 * races that sat out; standingOf shapes a race alike in all three lists. The history must come
 * sorted by turn, or a turn split into two runs would be listed twice.
 */
#include "history/standings_json.h"

#include "history/standings_story.h"

#include <nlohmann/json.hpp>

#include <cstddef>

namespace talmira::tools {

namespace {

using Json = nlohmann::ordered_json;

Json standingOf(const StandingsRow& row, std::int32_t place) {
  // Dividing by 10.0 keeps the decimal: 934 gives 93.4 and 930 gives 93.0.
  return {{"rank", row.rank},          {"place", place},
          {"race", row.race},          {"name", row.name},
          {"score", row.score / 10.0}, {"planets", row.planets}};
}

// The first of the rows' values that is known, or null.
Json knownOf(const std::vector<StandingsRow>& rows, std::size_t first, std::size_t end,
             std::string_view StandingsRow::*field) {
  for (std::size_t i = first; i < end; ++i) {
    if (!(rows[i].*field).empty()) return rows[i].*field;
  }
  return nullptr;
}

}  // namespace

std::string standingsJson(std::int16_t turn, const std::vector<StandingsRow>& current,
                          const std::vector<StandingsRow>& history, std::int32_t windowTurns) {
  // Places share the history's indexes, so places[end] belongs to history[end].
  const std::vector<TurnPlace> places = historyPlaces(history);
  Json turns = Json::array();
  for (std::size_t first = 0; first < history.size();) {
    std::size_t end = first;
    Json list = Json::array();
    for (; end < history.size() && history[end].turn == history[first].turn; ++end) {
      list.push_back(standingOf(history[end], places[end].place));
    }
    turns.push_back({{"turn", history[first].turn},
                     {"recorded", knownOf(history, first, end, &StandingsRow::recorded)},
                     {"game", knownOf(history, first, end, &StandingsRow::game)},
                     {"standings", std::move(list)}});
    first = end;
  }
  Json standings = Json::array();
  Json satOut = Json::array();
  // For a turn without rows, turnStory would count every race last seen within the window as sat
  // out.
  if (!current.empty()) {
    const TurnStory story = turnStory(history, turn, windowTurns);
    for (const RankedRace& race : story.ranked) {
      Json entry = standingOf(*race.row, race.place);
      entry["status"] = statusName(race.status);
      standings.push_back(std::move(entry));
    }
    for (const SatOutRace& race : story.satOut) {
      // Here turn is that of the race's last standing, and since the recorded turn after it, or
      // the current one.
      Json entry = {{"turn", race.last->turn}, {"since", race.since}};
      entry.update(standingOf(*race.last, race.place));
      satOut.push_back(std::move(entry));
    }
  }
  const Json document = {{"version", standingsJsonVersion},
                         {"turn", turn},
                         {"recorded", knownOf(current, 0, current.size(), &StandingsRow::recorded)},
                         {"game", knownOf(current, 0, current.size(), &StandingsRow::game)},
                         {"standings", std::move(standings)},
                         {"sat_out", std::move(satOut)},
                         {"history", std::move(turns)}};
  // The true escapes all non-ASCII characters; dump throws on a name that is not valid UTF-8.
  return document.dump(-1, ' ', true) + "\n";
}

}  // namespace talmira::tools
