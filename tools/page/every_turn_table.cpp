/*
 * Turns the window's points, which come grouped by race, into a grid of turns by races, then
 * writes that grid as table rows from the last turn to the first.
 */
#include "page/every_turn_table.h"

#include "page/html_text.h"

namespace talmira::tools {

void appendEveryTurnTable(std::string& html, const ChartWindow& window) {
  if (window.turns.empty()) return;
  const size_t raceCount = window.races.size();
  // Each turn's cells, by turn index and race, the races' points where they took part.
  std::vector<const ChartPoint*> cells(window.turns.size() * raceCount, nullptr);
  html +=
      "<details id=\"every-turn\"><summary>Every turn</summary>\n<div class=\"scroll\" "
      "tabindex=\"0\" role=\"region\" aria-label=\"Every turn, by race\">\n"
      "<table class=\"every-turn\">\n<caption>Score and place of every race by turn, newest "
      "first</caption>\n<thead><tr><th scope=\"col\">Turn</th>";
  for (size_t r = 0; r < raceCount; ++r) {
    const RaceSeries& race = window.races[r];
    html += "<th scope=\"col\">";
    appendEscapedHtml(html, race.name);
    html += "</th>";
    // With 3 races, the point at turn index 2 of race 1 goes to cell 2 * 3 + 1 = 7. The cells
    // point into the window's own vectors, which must not change before the rows are written.
    for (const ChartPoint& point : race.points) cells[point.turnIndex * raceCount + r] = &point;
  }
  html += "</tr></thead>\n<tbody>\n";
  // The index is unsigned, so it is tested before it is lowered: 3 turns give 2, 1, 0 and no wrap.
  for (size_t t = window.turns.size(); t-- > 0;) {
    html += "<tr><th scope=\"row\">";
    html += std::to_string(window.turns[t]);
    html += "</th>";
    for (size_t r = 0; r < raceCount; ++r) {
      html += "<td>";
      // A null cell still gets its td, which keeps later races under their own headings.
      if (const ChartPoint* point = cells[t * raceCount + r]; point != nullptr) {
        appendTenths(point->row->score, html);
        html += point->place.shared ? " (=" : " (";
        html += std::to_string(point->place.place);
        html += ')';
      }
      html += "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n</div>\n</details>\n";
}

}  // namespace talmira::tools
