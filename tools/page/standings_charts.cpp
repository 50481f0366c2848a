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
          row.name + ", turn " + std::to_string(row.turn) + ": " + what});
    }
    series.push_back(std::move(s));
  }
  return series;
}

}  // namespace

std::string scoreChart(const ChartWindow& window) {
  if (window.turns.empty()) return {};
  int64_t lowest = INT64_MAX;
  int64_t highest = INT64_MIN;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lowest = std::min<int64_t>(lowest, point.row->score);
      highest = std::max<int64_t>(highest, point.row->score);
    }
  }
  // A flat history still gets an axis of some height.
  if (lowest == highest) {
    lowest -= 10;
    highest += 10;
  }
  const int64_t step = niceStep(highest - lowest, 5);
  LineChart chart{"scores",
                  "Score by turn",
                  window.turns.front(),
                  window.turns.back(),
                  floorToStep(lowest, step),
                  ceilToStep(highest, step),
                  {},
                  scorePlotHeight};
  for (int64_t value : stepsBetween(chart.low, chart.high, step)) {
    chart.ticks.push_back(ValueTick{value, tenthsText(static_cast<int32_t>(value))});
  }
  return lineChartSvg(chart, plotted(window, false));
}

std::string placeChart(const ChartWindow& window) {
  if (window.turns.empty()) return {};
  int64_t lastPlace = 1;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lastPlace = std::max<int64_t>(lastPlace, point.place.place);
    }
  }
  // Place 1 alone stands in the middle of a short axis.
  const bool single = lastPlace == 1;
  LineChart chart{"places",
                  "Place by turn",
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
    html += "<li data-race=\"" + std::to_string(race.race) + "\">" + raceKeySvg(race.race) +
            escapeHtml(race.name) + "</li>\n";
  }
  return html + "</ul>\n";
}

}  // namespace talmira::tools
