// The tables of the current standings: the races of the history's last turn, and those that sat
// it out.
#pragma once
#include "page/standings_page.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

// Appends the last turn's races in rank order, each with its place ("=2" where two or more share
// it), its score, its changes of score and of place since the last turn it took part in ("new" in
// both for a race that the history has never held, "back" before the change of score of one that
// missed the turn before), its planets and its form (race_form.h), its name a link to the race's
// anchor at the charts; then, set apart under their own caption, the races
// of the window (standings_story.h) that sat the turn out, with their last score and the first turn
// they missed. Empty for an empty history.
void appendStandingsTable(std::string& html, const std::vector<StandingsRow>& history,
                          int32_t windowTurns);

}  // namespace talmira::tools
