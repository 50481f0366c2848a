// A game whose report is known without scoring: eleven races, all taking
// part, race k owning k planets that lie on the scoring ring (3.0 points
// each) and no other planet owned. Race 11 leads with 33.0 points and race 1
// ends the report with 3.0; the other 434 planets belong to no one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace talmira::test {

inline constexpr int ringGameRaces = 11;

// The five host files by name, in their full sizes, for the turn.
std::map<std::string, std::string> ringGameFiles(int16_t turn);

// The races in the order of the report, which the messages follow.
std::vector<int16_t> ringGameRanking();

// The message text of the turn as mess.ext holds it: the whole report, its
// heading included, with 13 added to every byte.
std::string ringGameMessage(int16_t turn);

}  // namespace talmira::test
