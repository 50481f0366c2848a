// What the standings table shows of a race's whole history beside its current standing: the line
// of its latest scores, its best place and how often it stood first.
#pragma once
#include "history/standings_story.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

constexpr size_t formTurns = 10;

struct RaceForm {
  std::vector<int16_t> scores;  // of its last formTurns turns taken part in, oldest first
  int32_t bestPlace = 0;        // its best place in any turn of the history
  bool bestShared = false;      // it shared that place in every turn that it held it
  int32_t turnsAtTop = 0;       // turns at place 1, shared or not
};

// The race's form over the history sorted by turn, whose rows' places historyPlaces gives.
RaceForm raceForm(const std::vector<StandingsRow>& history, const std::vector<TurnPlace>& places,
                  int32_t race);
// The scores as a small inline SVG line, the newest at the right edge, the lowest at the foot
// and the highest at the top; hidden from screen readers, which read the figures in the tables.
std::string formSvg(const std::vector<int16_t>& scores);

}  // namespace talmira::tools
