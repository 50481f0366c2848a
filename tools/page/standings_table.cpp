#include "page/standings_table.h"

#include "page/html_text.h"
#include "page/race_marks.h"
#include "page/standings_figures.h"

#include <cstddef>

namespace talmira::tools {

namespace {

const StandingsRow* findRace(const std::vector<StandingsRow>& history, size_t begin, size_t end,
                             int32_t race) {
  for (size_t i = begin; i < end; ++i) {
    if (history[i].race == race) return &history[i];
  }
  return nullptr;
}

// "up 2", "down 1", "same", read with the arrow that a glance takes in.
std::string rankChangeCell(int32_t places) {
  if (places > 0) return "<td class=\"up\">\xe2\x96\xb2 " + std::to_string(places) + "</td>";
  if (places < 0) return "<td class=\"down\">\xe2\x96\xbc " + std::to_string(-places) + "</td>";
  return "<td class=\"same\">=</td>";
}

}  // namespace

std::string standingsTable(const std::vector<StandingsRow>& history) {
  if (history.empty()) return {};
  // The last turn's rows and the turn's before it, as index ranges of the sorted history.
  const size_t end = history.size();
  size_t last = end;
  while (last > 0 && history[last - 1].turn == history.back().turn) --last;
  size_t previous = last;
  while (previous > 0 && history[previous - 1].turn == history[last - 1].turn) --previous;

  std::string html =
      "<table class=\"standings\">\n<thead><tr><th scope=\"col\">Rank</th>"
      "<th scope=\"col\" class=\"race\">Race</th><th scope=\"col\">Score</th>"
      "<th scope=\"col\"><span class=\"wide\">Score change</span><span "
      "class=\"narrow\">+/-</span></th>"
      "<th scope=\"col\"><span class=\"wide\">Rank change</span><span "
      "class=\"narrow\">Move</span></th>"
      "<th scope=\"col\">Planets</th></tr></thead>\n<tbody>\n";
  for (size_t i = last; i < end; ++i) {
    const StandingsRow& row = history[i];
    const StandingsRow* before = findRace(history, previous, last, row.race);
    html += "<tr><td>" + std::to_string(row.rank) + "</td><th scope=\"row\" class=\"race\">" +
            raceKeySvg(row.race) + escapeHtml(row.name) + "</th><td>" + tenthsText(row.score) +
            "</td>";
    if (before == nullptr) {
      html += "<td class=\"new\">new</td><td class=\"new\">new</td>";
    } else {
      html += "<td>" + tenthsChangeText(int32_t{row.score} - before->score) + "</td>" +
              rankChangeCell(before->rank - row.rank);
    }
    html += "<td>" + std::to_string(row.planets) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";
  return html;
}

}  // namespace talmira::tools
