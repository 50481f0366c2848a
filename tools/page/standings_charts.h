// The page's two charts over the chart window and the legend of their races.
#pragma once
#include "page/chart_window.h"

#include <string>

namespace talmira::tools {

// Every race's score by turn, with a point for each turn that it took part in.
std::string scoreChart(const ChartWindow& window);
// Every race's place by turn, first at the top, equal scores level: a bump chart of the same
// points.
std::string placeChart(const ChartWindow& window);
// One entry for each race of the window, by slot: its marker in its colour and its name.
std::string chartLegend(const ChartWindow& window);

}  // namespace talmira::tools
