// The page's charts over the chart window: every race's score and place by turn, the legend of
// their races, and the anchors by which a reader follows one race without a script.
#pragma once
#include "page/chart_window.h"

#include <string>

namespace talmira::tools {

// Appends the charts' section: an empty element id="race-N" for each race of the window, at the top
// so that following #race-N shows the charts; the score chart, with a point for each turn that a
// race took part in, and under it the legend, each race's name a link to its anchor, and a link
// that follows none; then the place chart, first at the top and equal scores level. Each chart
// scrolls inside its figure where the screen is narrower than the chart's least width.
void appendStandingsCharts(std::string& html, const ChartWindow& window);

}  // namespace talmira::tools
