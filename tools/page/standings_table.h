// The table of the current standings.
#pragma once
#include "page/standings_page.h"

#include <string>
#include <vector>

namespace talmira::tools {

// The rows of the history's last turn as an HTML table, each with its change of score and of
// rank since the turn before it in the history; a race absent from that turn shows "new" in
// place of a change. Empty for an empty history.
std::string standingsTable(const std::vector<StandingsRow>& history);

}  // namespace talmira::tools
