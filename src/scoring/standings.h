// The table of the 11 races, filled from the host's files, scored, ranked.
#pragma once

#include <cstdint>

namespace talmira {

inline constexpr int raceCount = 11;
inline constexpr int raceNameLength = 20;

struct RaceEntry {
  int16_t raceNumber = 0;             // 1 to 11
  uint8_t name[raceNameLength] = {};  // as stored, nothing trimmed
  int16_t active = 0;                 // non-zero: the race takes part
  int16_t score = 0;                  // tenths of a point; additions wrap
};

// Rows 1 to 11; row 0 is unused, so that row i holds race i until ranking
// reorders whole rows.
struct Standings {
  RaceEntry rows[raceCount + 1];
};

}  // namespace talmira
