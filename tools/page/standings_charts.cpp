#include "page/standings_charts.h"

#include "page/chart_scale.h"
#include "page/html_text.h"
#include "page/line_chart.h"
#include "page/race_marks.h"
#include "page/standings_figures.h"

#include <algorithm>

namespace talmira::tools {

namespace {

constexpr int32_t scorePlotHeight = 240;
constexpr int32_t placeRowHeight = 24;

std::vector<PlottedSeries> plotted(const ChartWindow& window, bool byPlace) {
  std::vector<PlottedSeries> series;
  for (const RaceSeries& race : window.races) {
    PlottedSeries s{race.race, race.name, {}};
    for (const ChartPoint& point : race.points) {
      const StandingsRow& row = *point.row;
      const std::string what = byPlace ? "place " + std::string(point.place.shared ? "=" : "") +
                                             std::to_string(point.place.place)
                                       : "score " + tenthsText(row.score);
      s.points.push_back(PlottedPoint{
          point.turnIndex, row.turn, byPlace ? -int64_t{point.place.place} : int64_t{row.score},
          std::string(row.name) + ", turn " + std::to_string(row.turn) + ": " + what});
    }
    series.push_back(std::move(s));
  }
  return series;
}

std::string turnsText(const ChartWindow& window, const char* one, const char* many) {
  const std::string first = std::to_string(window.turns.front());
  const std::string last = std::to_string(window.turns.back());
  return first == last ? one + last : many + first + " to " + last;
}

// The races first at the last turn: "A", "A and B", "A, B and C".
std::string leaders(const ChartWindow& window) {
  std::vector<const std::string*> names;
  for (const RaceSeries& race : window.races) {
    const ChartPoint& last = race.points.back();
    if (last.turnIndex + 1 == window.turns.size() && last.place.place == 1) {
      names.push_back(&race.name);
    }
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += *names[i];
  }
  return text;
}

// The chart in one sentence, for those who cannot see it, and where its figures are.
std::string summary(const ChartWindow& window, const std::string& what, const std::string& range) {
  const std::string lead = leaders(window);
  const bool shared = lead.find(" and ") != std::string::npos;
  return what + " by turn, " + turnsText(window, "turn ", "turns ") + ": " + lead +
         (shared ? " share" : " has") + " the first place at turn " +
         std::to_string(window.turns.back()) + ", and the " + range +
         "; every turn's figures are in the table Every turn.";
}

std::string scoreChart(const ChartWindow& window) {
  int64_t lowest = INT64_MAX;
  int64_t highest = INT64_MIN;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lowest = std::min<int64_t>(lowest, point.row->score);
      highest = std::max<int64_t>(highest, point.row->score);
    }
  }
  const ValueAxis axis = valueAxis(lowest, highest);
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
  return lineChartSvg(chart, plotted(window, false));
}

std::string placeChart(const ChartWindow& window) {
  int64_t lastPlace = 1;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lastPlace = std::max<int64_t>(lastPlace, point.place.place);
    }
  }
  // Place 1 alone stands in the middle of a short axis.
  const bool single = lastPlace == 1;
  LineChart chart{"places",
                  summary(window, "Place", "places run from 1 to " + std::to_string(lastPlace)),
                  window.turns.front(),
                  window.turns.back(),
                  single ? -2 : -lastPlace,
                  single ? 0 : -1,
                  {},
                  static_cast<int32_t>(placeRowHeight * (single ? 2 : lastPlace - 1))};
  for (int64_t place = 1; place <= lastPlace; ++place) {
    chart.ticks.push_back(ValueTick{-place, std::to_string(place)});
  }
  return lineChartSvg(chart, plotted(window, true));
}

std::string chartLegend(const ChartWindow& window) {
  std::string html = "<ul class=\"legend\">\n";
  for (const RaceSeries& race : window.races) {
    const std::string slot = std::to_string(race.race);
    html += "<li data-race=\"";
    html += slot;
    html += "\"><a href=\"#race-";
    html += slot;
    html += "\">";
    html += raceKeySvg(race.race);
    html += escapeHtml(race.name);
    html += "</a></li>\n";
  }
  return html + "</ul>\n<p class=\"follow\"><a href=\"#\">all races</a> \xc2\xb7 figures in the " +
         "table <a href=\"#every-turn\">Every turn</a></p>\n";
}

// The chart in its figure, what stands under it, and the caption of its turns. A chart too wide
// for a narrow screen scrolls in a region of its own, which the keyboard reaches and scrolls.
std::string chartFigure(const std::string& chart, const std::string& name,
                        const std::string& underChart, const ChartWindow& window) {
  return "<figure>\n<div class=\"chart-scroll\" tabindex=\"0\" role=\"region\" aria-label=\"" + name +
         " chart\">\n" + chart + "</div>\n" + underChart + "<figcaption>" +
         turnsText(window, "Turn ", "Turns ") + "</figcaption>\n</figure>\n";
}

}  // namespace

std::string standingsCharts(const ChartWindow& window) {
  if (window.turns.empty()) return {};
  std::string html = "<section class=\"charts\">\n";
  for (const RaceSeries& race : window.races) {
    html += "<span id=\"race-" + std::to_string(race.race) + "\"></span>";
  }
  return html + "\n<h2>Score by turn</h2>\n" +
         chartFigure(scoreChart(window), "Score by turn", chartLegend(window), window) +
         "<h2>Place by turn</h2>\n" + chartFigure(placeChart(window), "Place by turn", "", window) +
         "</section>\n";
}

}  // namespace talmira::tools
