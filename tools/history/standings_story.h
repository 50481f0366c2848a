// What a turn's standings tell a player, computed once from the history so that the page and the
// JSON say the same: each race's place, whether it is new, back or continuing, its changes since
// the last turn it took part in, and the races that sat the turn out.
//
// - A place is competition ranking on the score: equal scores share the better place (1, 2, 2,
//   4). The history's rank stays the report's order.
// - A race is new when the history holds no turn of it before this one, continuing when it took
//   part in the recorded turn just before, and back otherwise.
// - A change of place is counted among the races that took part in both turns, so that no race
//   moves because another is absent or new.
// - A race sat the turn out when it took part in a recorded turn of the window (the last
//   windowTurns turns up to this one; every turn for 0 or less) but not in this one.
#pragma once

#include "history/standings_row.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

enum class RaceStatus { joined, back, continuing };

struct RankedRace {
  const StandingsRow* row = nullptr;  // its row of the turn, into the history
  std::int32_t place = 0;
  bool sharedPlace = false;  // another race of the turn has the same score
  RaceStatus status = RaceStatus::joined;
  std::int32_t scoreChange = 0;  // tenths since its last turn; 0 when it joined
  std::int32_t placeChange = 0;  // places gained since its last turn; 0 when it joined
};

struct SatOutRace {
  const StandingsRow* last = nullptr;  // its last standing before the turn, into the history
  std::int32_t place = 0;              // its place in that turn
  std::int16_t since = 0;              // the first recorded turn that it missed
};

struct TurnStory {
  std::vector<RankedRace> ranked;  // the turn's races in the history's order
  // Latest last standing first, then by rank in it.
  std::vector<SatOutRace> satOut;
};

// The story of `turn`, from the history sorted by turn, then rank. A turn that the history does
// not hold has no ranked race; its sat-out races are those of the window before it.
TurnStory turnStory(const std::vector<StandingsRow>& history, std::int16_t turn,
                    std::int32_t windowTurns);

struct TurnPlace {
  std::int32_t place = 0;
  bool shared = false;  // another race of the turn has the same score
};

// Each row's place in its turn, by index into the sorted history from `first` on, which is the
// first row of a turn: what the place chart and the JSON's history show.
std::vector<TurnPlace> historyPlaces(const std::vector<StandingsRow>& history,
                                     std::size_t first = 0);

// "new", "back" or "continuing", as the JSON gives it.
const char* statusName(RaceStatus status);

}  // namespace talmira::tools
