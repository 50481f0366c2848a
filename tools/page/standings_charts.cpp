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
constexpr int32_t rankRowHeight = 24;

std::vector<PlottedSeries> plotted(const ChartWindow& window, bool byRank) {
  std::vector<PlottedSeries> series;
  for (const RaceSeries& race : window.races) {
    PlottedSeries s{race.race, race.name, {}};
    for (const ChartPoint& point : race.points) {
      const StandingsRow& row = *point.row;
      const std::string what =
          byRank ? "rank " + std::to_string(row.rank) : "score " + tenthsText(row.score);
      s.points.push_back(
          PlottedPoint{point.turnIndex, row.turn, byRank ? -int64_t{row.rank} : int64_t{row.score},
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

std::string rankChart(const ChartWindow& window) {
  if (window.turns.empty()) return {};
  int64_t lastRank = 1;
  for (const RaceSeries& race : window.races) {
    for (const ChartPoint& point : race.points) {
      lastRank = std::max<int64_t>(lastRank, point.row->rank);
    }
  }
  // Rank 1 alone stands in the middle of a short axis.
  const bool single = lastRank == 1;
  LineChart chart{"ranks",
                  "Rank by turn",
                  window.turns.front(),
                  window.turns.back(),
                  single ? -2 : -lastRank,
                  single ? 0 : -1,
                  {},
                  static_cast<int32_t>(rankRowHeight * (single ? 2 : lastRank - 1))};
  for (int64_t rank = 1; rank <= lastRank; ++rank) {
    chart.ticks.push_back(ValueTick{-rank, std::to_string(rank)});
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
