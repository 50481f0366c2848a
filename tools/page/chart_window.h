// The part of the history that the charts show: the turns of the window and each race's points
// in them.
#pragma once
#include "history/standings_story.h"
#include "page/standings_page.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

struct ChartPoint {
  size_t turnIndex = 0;  // into ChartWindow::turns: points at adjacent indices are joined
  const StandingsRow* row = nullptr;
  TurnPlace place;  // the row's place in its turn
};
struct RaceSeries {
  int32_t race = 0;
  std::string_view name;  // the race's latest name in the window, for its label and legend entry
  std::vector<ChartPoint> points;  // by turn
};
struct ChartWindow {
  std::vector<int16_t> turns;     // the history's turns from the window's first to its last
  std::vector<RaceSeries> races;  // by slot
};

// The last chartTurns turns that the history holds, however far apart their numbers stand
// (every turn for 0 or less): a history that is not empty gives a window of one turn at least.
// A race's line runs between the points of turns that follow each other in the history and
// breaks where the race has no row.
ChartWindow chartWindow(const std::vector<StandingsRow>& history, int32_t chartTurns);

}  // namespace talmira::tools
