#include "page/every_turn_table.h"

#include "page/html_text.h"

namespace talmira::tools {

std::string everyTurnTable(const ChartWindow& window) {
  if (window.turns.empty()) return {};
  const size_t raceCount = window.races.size();
  // Each turn's cells, by turn index and race, filled from the races' points.
  std::vector<std::string> cells(window.turns.size() * raceCount);
  std::string html =
      "<details id=\"every-turn\"><summary>Every turn</summary>\n<div class=\"scroll\" "
      "tabindex=\"0\" role=\"region\" aria-label=\"Every turn, by race\">\n"
      "<table class=\"every-turn\">\n<caption>Score and place of every race by turn, newest "
      "first</caption>\n<thead><tr><th scope=\"col\">Turn</th>";
  for (size_t r = 0; r < raceCount; ++r) {
    const RaceSeries& race = window.races[r];
    html += "<th scope=\"col\">" + escapeHtml(race.name) + "</th>";
    for (const ChartPoint& point : race.points) {
      cells[point.turnIndex * raceCount + r] = tenthsText(point.row->score) + " (" +
                                               (point.place.shared ? "=" : "") +
                                               std::to_string(point.place.place) + ")";
    }
  }
  html += "</tr></thead>\n<tbody>\n";
  for (size_t t = window.turns.size(); t-- > 0;) {
    html += "<tr><th scope=\"row\">" + std::to_string(window.turns[t]) + "</th>";
    for (size_t r = 0; r < raceCount; ++r) html += "<td>" + cells[t * raceCount + r] + "</td>";
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n</div>\n</details>\n";
}

}  // namespace talmira::tools
