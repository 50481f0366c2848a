/*
 * Cuts the history to its last turns and groups the rows by race in one pass, which relies on rows
 * ordered by turn. The points hold addresses into history, so it must outlive the window
 * unchanged.
 */
#include "chart_window.h"

#include <algorithm>

ChartWindow chartWindow(const std::vector<StandingsRow>& history, int32_t chartTurns) {
  ChartWindow window;
  if (history.empty()) return window;
  // A last turn of 42 with chartTurns 10 starts the window at 33.
  const int32_t first = chartTurns > 0 ? int32_t{history.back().turn} - chartTurns + 1 : INT32_MIN;
  for (const StandingsRow& row : history) {
    if (row.turn < first) continue;
    if (window.turns.empty() || window.turns.back() != row.turn) window.turns.push_back(row.turn);
    auto series = std::find_if(window.races.begin(), window.races.end(),
                               [&](const RaceSeries& s) { return s.race == row.race; });
    if (series == window.races.end()) {
      window.races.push_back(RaceSeries{row.race, {}, {}});
      // push_back may move the elements, so the iterator is taken anew.
      series = window.races.end() - 1;
    }
    series->name = row.name;
    series->points.push_back(ChartPoint{window.turns.size() - 1, &row});
  }
  std::sort(window.races.begin(), window.races.end(),
            [](const RaceSeries& a, const RaceSeries& b) { return a.race < b.race; });
  return window;
}
