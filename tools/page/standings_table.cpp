/*
 * Builds the table of the last turn's standings and, below it, the table of races that sat the
 * turn out. appendStandingsTable works out the turn's story and the places of the whole history
 * once, and then makes a RaceForm from them for each ranked race. The small helpers return cells
 * or the start of a row, and rankedRow joins them in the order of the header's columns, so a new
 * column needs a change in both.
 */
#include "page/standings_table.h"

#include "history/standings_story.h"
#include "page/html_text.h"
#include "page/race_form.h"
#include "page/race_marks.h"
#include "page/standings_figures.h"

namespace talmira::tools {

namespace {

// "up 2", "down 1", "same", read with the arrow that a glance takes in.
std::string placeChangeCell(int32_t places) {
  // Positive means places gained. The bytes are the UTF-8 up and down triangles, and since the
  // arrow shows the direction, a change of -1 is written as 1 without its sign.
  if (places > 0) return "<td class=\"up\">\xe2\x96\xb2 " + std::to_string(places) + "</td>";
  if (places < 0) return "<td class=\"down\">\xe2\x96\xbc " + std::to_string(-places) + "</td>";
  return "<td class=\"same\">=</td>";
}

// A race's row, which the style marks while the race's anchor is the target.
std::string raceRowStart(const StandingsRow& row) {
  // The row is left open; the caller adds the cells and the closing tag.
  return "<tr data-race=\"" + std::to_string(row.race) + "\">";
}

// The race's name links to the race's anchor at the charts.
std::string raceCell(const StandingsRow& row) {
  // The target must match the id that appendStandingsCharts gives the race's anchor. Only the name
  // is escaped, as the key is markup already.
  return "<th scope=\"row\" class=\"race\">" + raceKeySvg(row.race) + "<a href=\"#race-" +
         std::to_string(row.race) + "\">" + escapeHtml(row.name) + "</a></th>";
}

// Three cells, for the Form, Best and At top columns. The "=" stands before the best place only if
// the race never held that place alone.
std::string formCells(const RaceForm& form) {
  return "<td>" + formSvg(form.scores) + "</td><td>" + (form.bestShared ? "=" : "") +
         std::to_string(form.bestPlace) + "</td><td>" + std::to_string(form.turnsAtTop) + "</td>";
}

std::string rankedRow(const RankedRace& race, const RaceForm& form) {
  const StandingsRow& row = *race.row;
  std::string html = raceRowStart(row) + "<td>" + std::string(race.sharedPlace ? "=" : "") +
                     std::to_string(race.place) + "</td>" + raceCell(row) + "<td>" +
                     tenthsText(row.score) + "</td>";
  // Each case must add exactly two cells, score change and place change, or the cells after them
  // slip under the wrong headings. A race that has just joined has nothing to compare with, so
  // both say "new".
  switch (race.status) {
    case RaceStatus::joined: html += "<td class=\"new\">new</td><td class=\"new\">new</td>"; break;
    case RaceStatus::back:
      html += "<td><span class=\"new\">back</span> " + tenthsChangeText(race.scoreChange) +
              "</td>" + placeChangeCell(race.placeChange);
      break;
    case RaceStatus::continuing:
      html +=
          "<td>" + tenthsChangeText(race.scoreChange) + "</td>" + placeChangeCell(race.placeChange);
      break;
  }
  return html + "<td>" + std::to_string(row.planets) + "</td>" + formCells(form) + "</tr>\n";
}

std::string satOutTable(const std::vector<SatOutRace>& satOut) {
  // Without absent races there is no table at all, rather than a caption over an empty one.
  if (satOut.empty()) return {};
  std::string html =
      "<table class=\"sat-out\">\n<caption>Sat out</caption>\n<thead><tr>"
      "<th scope=\"col\" class=\"race\">Race</th><th scope=\"col\">Last score</th>"
      "<th scope=\"col\">Absent</th></tr></thead>\n<tbody>\n";
  for (const SatOutRace& race : satOut) {
    html += raceRowStart(*race.last) + raceCell(*race.last) + "<td>" +
            tenthsText(race.last->score) + "</td><td>sat out since turn " +
            std::to_string(race.since) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

}  // namespace

void appendStandingsTable(std::string& html, const std::vector<StandingsRow>& history,
                          int32_t windowTurns) {
  if (history.empty()) return;
  // windowTurns goes to the story alone.
  const TurnStory story = turnStory(history, history.back().turn, windowTurns);
  const std::vector<TurnPlace> places = historyPlaces(history);
  html += "<table class=\"standings\">\n<caption>Places after turn " +
          std::to_string(history.back().turn) +
          " and the form of each race</caption>\n<thead><tr><th scope=\"col\"><span "
          "class=\"wide\">Place</span><span class=\"narrow\">#</span></th>"
          "<th scope=\"col\" class=\"race\">Race</th><th scope=\"col\">Score</th>"
          "<th scope=\"col\"><span class=\"wide\">Score change</span><span "
          "class=\"narrow\">+/-</span></th>"
          "<th scope=\"col\"><span class=\"wide\">Place change</span><span "
          "class=\"narrow\">Mv</span></th>"
          "<th scope=\"col\"><span class=\"wide\">Planets</span><span "
          "class=\"narrow\">Pl.</span></th><th scope=\"col\">Form</th><th scope=\"col\">Best</th>"
          "<th scope=\"col\"><span class=\"wide\">At top</span><span "
          "class=\"narrow\">Top</span></th></tr></thead>\n<tbody>\n";
  for (const RankedRace& race : story.ranked) {
    // The form is taken from the whole history, so the best place and the turns at top don't
    // depend on how many turns the charts show.
    html += rankedRow(race, raceForm(history, places, race.row->race));
  }
  html += "</tbody>\n</table>\n";
  html += satOutTable(story.satOut);
}

}  // namespace talmira::tools
