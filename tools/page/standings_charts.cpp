/*
 * Writes the section of two line charts, score and place by turn, over one chart window. Control
 * runs from appendStandingsCharts through appendChartFigure, which takes the chart to draw as a
 * function pointer. Each chart function scans the window for its range of values, builds the axis,
 * ticks and spoken summary, and passes them with the points from plotted to appendLineChartSvg.
 * Places are held as negative numbers throughout, which puts place 1 highest. The helpers read the
 * first and last turn unchecked, so they need a window that has turns.
 */
#include "page/standings_charts.h"

#include "common/name_list.h"
#include "page/chart_scale.h"
#include "page/html_text.h"
#include "page/line_chart.h"
#include "page/race_marks.h"
#include "page/standings_figures.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

namespace {

constexpr int32_t scorePlotHeight = 240;
// The height between two neighbouring places: 11 places have 10 gaps, 240 in all.
constexpr int32_t placeRowHeight = 24;

// One series per race, in the window's order. By place, the value is the negated place, so place 3
// becomes -3, and the axis in appendPlaceChart must use the same sign.
std::vector<PlottedSeries> plotted(const ChartWindow& window, bool byPlace) {
  std::vector<PlottedSeries> series;
  for (const RaceSeries& race : window.races) {
    PlottedSeries s{race.race, race.name, {}};
    s.points.reserve(race.points.size());
    for (const ChartPoint& point : race.points) {
      const StandingsRow& row = *point.row;
      // The label is built inside the stored point, through the reference that emplace_back
      // returns; the reference is good only until the next one is added.
      PlottedPoint& plottedPoint = s.points.emplace_back(
          PlottedPoint{point.turnIndex, row.turn,
                       byPlace ? -int64_t{point.place.place} : int64_t{row.score}, row.name});
      // Short enough to stay within the string itself.
      std::string& what = plottedPoint.what;
      if (byPlace) {
        what = point.place.shared ? "place =" : "place ";
        what += std::to_string(point.place.place);
      } else {
        what = "score ";
        appendTenths(row.score, what);
      }
    }
    series.push_back(std::move(s));
  }
  return series;
}

// Both wordings bring their own trailing space: a window of turn 7 alone gives "turn 7", one of
// turns 3 to 7 "turns 3 to 7".
std::string turnsText(const ChartWindow& window, const char* one, const char* many) {
  const std::string first = std::to_string(window.turns.front());
  const std::string last = std::to_string(window.turns.back());
  return first == last ? one + last : many + first + " to " + last;
}

// The races first at the last turn.
std::vector<std::string_view> leaders(const ChartWindow& window) {
  // Views into the window's own names, so they must not outlive it.
  std::vector<std::string_view> names;
  for (const RaceSeries& race : window.races) {
    const ChartPoint& last = race.points.back();
    // turnIndex counts from 0 within the window, so of 10 turns the last has index 9. A race that
    // missed the last turn ends on an earlier point and is left out, even if it stood first there.
    if (last.turnIndex + 1 == window.turns.size() && last.place.place == 1) {
      names.push_back(race.name);
    }
  }
  return names;
}

// The chart in one sentence, for those who cannot see it, and where its figures are.
std::string summary(const ChartWindow& window, const std::string& what, const std::string& range) {
  const std::vector<std::string_view> lead = leaders(window);
  return what + " by turn, " + turnsText(window, "turn ", "turns ") + ": " + joinedNames(lead) +
         (lead.size() > 1 ? " share" : " has") + " the first place at turn " +
         std::to_string(window.turns.back()) + ", and the " + range +
         "; every turn's figures are in the table Every turn.";
}

void appendScoreChart(std::string& out, const ChartWindow& window) {
  // Starting from the opposite extremes lets the first point set both bounds, also when all scores
  // are negative.
  int64_t lowest = INT64_MAX;
  int64_t highest = INT64_MIN;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lowest = std::min<int64_t>(lowest, point.row->score);
      highest = std::max<int64_t>(highest, point.row->score);
    }
  }
  const ValueAxis axis = valueAxis(lowest, highest);
  // The sentence names the true lowest and highest scores, not the ends of the axis.
  const std::string range = "scores run from " + tenthsText(static_cast<int32_t>(lowest)) + " to " +
                            tenthsText(static_cast<int32_t>(highest));
  LineChart chart{"scores",
                  summary(window, "Score", range),
                  window.turns.front(),
                  window.turns.back(),
                  axis.low,
                  axis.high,
                  {},
                  scorePlotHeight};
  for (int64_t value : stepsBetween(chart.low, chart.high, axis.step)) {
    chart.ticks.push_back(ValueTick{value, tenthsText(static_cast<int32_t>(value))});
  }
  appendLineChartSvg(out, chart, plotted(window, false));
}

void appendPlaceChart(std::string& out, const ChartWindow& window) {
  int64_t lastPlace = 1;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lastPlace = std::max<int64_t>(lastPlace, point.place.place);
    }
  }
  // Place 1 alone stands in the middle of a short axis.
  const bool single = lastPlace == 1;
  // Five places give an axis from -5 to -1 and a height of 4 * 24 = 96. With place 1 alone that
  // would be an axis without length, so it runs from -2 to 0 and is 48 high.
  LineChart chart{"places",
                  summary(window, "Place", "places run from 1 to " + std::to_string(lastPlace)),
                  window.turns.front(),
                  window.turns.back(),
                  single ? -2 : -lastPlace,
                  single ? 0 : -1,
                  {},
                  static_cast<int32_t>(placeRowHeight * (single ? 2 : lastPlace - 1))};
  // The tick lies at the negated place but is labelled with the place itself.
  for (int64_t place = 1; place <= lastPlace; ++place) {
    chart.ticks.push_back(ValueTick{-place, std::to_string(place)});
  }
  appendLineChartSvg(out, chart, plotted(window, true));
}

void appendChartLegend(std::string& html, const ChartWindow& window) {
  html += "<ul class=\"legend\">\n";
  for (const RaceSeries& race : window.races) {
    const std::string slot = std::to_string(race.race);
    html += "<li data-race=\"";
    html += slot;
    html += "\"><a href=\"#race-";
    html += slot;
    html += "\">";
    html += raceKeySvg(race.race);
    appendEscapedHtml(html, race.name);
    html += "</a></li>\n";
  }
  // The bare "#" link takes the race's anchor out of the address, so no race is followed any more.
  html += "</ul>\n<p class=\"follow\"><a href=\"#\">all races</a> \xc2\xb7 figures in the ";
  html += "table <a href=\"#every-turn\">Every turn</a></p>\n";
}

// The chart in its figure, what stands under it, and the caption of its turns. A chart too wide
// for a narrow screen scrolls in a region of its own, which the keyboard reaches and scrolls.
void appendChartFigure(std::string& html, void (*appendChart)(std::string&, const ChartWindow&),
                       const char* name, bool legend, const ChartWindow& window) {
  html += "<figure>\n<div class=\"chart-scroll\" tabindex=\"0\" role=\"region\" aria-label=\"";
  // The name goes into the attribute unescaped, so it must be plain text without quotes or markup.
  html += name;
  html += " chart\">\n";
  appendChart(html, window);
  html += "</div>\n";
  if (legend) appendChartLegend(html, window);
  html += "<figcaption>" + turnsText(window, "Turn ", "Turns ") + "</figcaption>\n</figure>\n";
}

}  // namespace

void appendStandingsCharts(std::string& html, const ChartWindow& window) {
  // Everything below relies on this return: front and back of an empty list of turns are
  // undefined.
  if (window.turns.empty()) return;
  html += "<section class=\"charts\">\n";
  for (const RaceSeries& race : window.races) {
    html += "<span id=\"race-" + std::to_string(race.race) + "\"></span>";
  }
  html += "\n<h2>Score by turn</h2>\n";
  appendChartFigure(html, appendScoreChart, "Score by turn", true, window);
  html += "<h2>Place by turn</h2>\n";
  appendChartFigure(html, appendPlaceChart, "Place by turn", false, window);
  html += "</section>\n";
}

}  // namespace talmira::tools
