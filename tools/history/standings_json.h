// The JSON document of --json: the data directory's current turn with its standings and the whole
// history, as the manual's schema gives it. Version 1:
//
//   {"version": 1, "turn": 42,
//    "standings": [{"rank": 1, "race": 3, "name": "M\u00fcren Hegemony", "score": 93.4,
//                   "planets": 12}, ...],
//    "history": [{"turn": 41, "standings": [...]}, {"turn": 42, "standings": [...]}]}
//
// Scores are numbers of points with one decimal, as the history writes them; every turn of the
// history that has rows appears once, in turn order. The text is ASCII alone, names escaped as
// \uXXXX, so that it reaches a terminal with no byte that it could take as a control code.
#pragma once

#include "history/standings_row.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

inline constexpr int standingsJsonVersion = 1;

// The document and a line feed.
std::string standingsJson(std::int16_t turn, const std::vector<StandingsRow>& current,
                          const std::vector<StandingsRow>& history);

}  // namespace talmira::tools
