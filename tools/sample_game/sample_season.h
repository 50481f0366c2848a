// A season of the sample game: its turns 1, 2, ... on the sample game's one map, each made from
// the one before. Every turn some planets change hands, one race sits some turns out and comes
// back, and on one turn two races share the lead. A turn depends only on the turns before it, so
// a longer season begins with the turns of a shorter one.
#pragma once

#include "sample_game/sample_game.h"

#include <cstdint>
#include <string>

namespace talmira::tools {

// Three digits number a turn's folder, so that the folders sort in turn order.
inline constexpr int leastSeasonTurns = 8;
inline constexpr int mostSeasonTurns = 999;

// The turns that show what a season has, within the least season.
inline constexpr std::int32_t raceThatSitsOut = 6;
inline constexpr std::int32_t firstTurnSatOut = 3;
inline constexpr std::int32_t lastTurnSatOut = 4;
inline constexpr std::int32_t turnOfSharedLead = 6;

// The sample game as turn 1, every race taking part.
SampleGame firstSeasonTurn();

// The turn after game's.
void advanceSeason(SampleGame& game);

// The two races that share the lead of turnOfSharedLead, in race order: the first and second
// highest score of the races that take part, as talmira scores them, are equal.
struct SharedLead {
  std::int32_t first = 0;
  std::int32_t second = 0;
};
SharedLead sharedLeadOf(const SampleGame& game);

// The folder of a turn within the season's folder: "turn-007".
std::string turnFolderName(std::int32_t turn);

}  // namespace talmira::tools
