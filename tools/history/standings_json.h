// The JSON document of --json: the data directory's current turn with its standings and the whole
// history, as the manual's schema gives it. Version 1, its fields added to but never changed in
// meaning:
//
//   {"version": 1, "turn": 42, "recorded": "2027-01-01T13:05:00Z", "game": "map-...",
//    "standings": [{"rank": 1, "place": 1, "race": 3, "name": "M\u00fcren Hegemony",
//                   "score": 93.4, "planets": 12, "status": "continuing"}, ...],
//    "sat_out": [{"turn": 40, "since": 41, "rank": 4, "place": 4, "race": 6, ...}, ...],
//    "history": [{"turn": 41, "recorded": null, "game": null, "standings": [...]}, ...]}
//
// Scores are numbers of points with one decimal, as the history writes them; place, status and
// the races that sat out are the turn's story (standings_story.h); a recorded time or a game
// that the rows do not know is null. Every turn of the history that has rows appears once, in
// turn order. The text is ASCII alone, names escaped as \uXXXX, so that it reaches a terminal
// with no byte that it could take as a control code.
#pragma once

#include "history/standings_row.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

inline constexpr int standingsJsonVersion = 1;

// The document and a line feed. `current` is the turn's rows as the run found them; when it
// holds any, the history holds them as the turn's rows. A turn in which no race takes part has
// no standings and no race that sat it out. windowTurns is the page's chart window, which the
// races that sat out are found in.
std::string standingsJson(std::int16_t turn, const std::vector<StandingsRow>& current,
                          const std::vector<StandingsRow>& history, std::int32_t windowTurns);

}  // namespace talmira::tools
