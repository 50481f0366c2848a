// The charts' figures as a table, for a reader who cannot see the charts or wants the numbers:
// the score and place of every race in every turn of the chart window.
#pragma once
#include "page/chart_window.h"

#include <string>

namespace talmira::tools {

// Appends a closed <details id="every-turn"> holding the table: one row a turn, newest first,
// headed by the turn; one column a race of the window, by slot; each cell the race's score and
// place that turn ("31.0 (=2)"), empty where it took no part. The table scrolls inside a focusable
// region where it is wider than the screen. Empty for an empty window.
void appendEveryTurnTable(std::string& html, const ChartWindow& window);

}  // namespace talmira::tools
