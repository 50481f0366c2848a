#include "page/chart_window.h"

#include <algorithm>

namespace talmira::tools {

namespace {

// The first row of the window, found a turn at a time back from the end: the turns that the
// history holds are counted, their numbers never subtracted, so nothing can wrap.
size_t windowStart(const std::vector<StandingsRow>& history, int32_t chartTurns) {
  if (chartTurns <= 0) return 0;
  size_t start = history.size();
  for (int32_t taken = 0; start > 0 && taken < chartTurns; ++taken) {
    const int16_t turn = history[start - 1].turn;
    while (start > 0 && history[start - 1].turn == turn) --start;
  }
  return start;
}

}  // namespace

ChartWindow chartWindow(const std::vector<StandingsRow>& history, int32_t chartTurns) {
  ChartWindow window;
  // The places of the window's turns alone.
  const size_t start = windowStart(history, chartTurns);
  const std::vector<TurnPlace> places = historyPlaces(history, start);
  for (size_t i = start; i < history.size(); ++i) {
    const StandingsRow& row = history[i];
    if (window.turns.empty() || window.turns.back() != row.turn) window.turns.push_back(row.turn);
    auto series = std::find_if(window.races.begin(), window.races.end(),
                               [&](const RaceSeries& s) { return s.race == row.race; });
    if (series == window.races.end()) {
      window.races.push_back(RaceSeries{row.race, {}, {}});
      series = window.races.end() - 1;
    }
    series->name = row.name;
    series->points.push_back(ChartPoint{window.turns.size() - 1, &row, places[i - start]});
  }
  std::sort(window.races.begin(), window.races.end(),
            [](const RaceSeries& a, const RaceSeries& b) { return a.race < b.race; });
  return window;
}

}  // namespace talmira::tools
