// A game whose standings are known without scoring, for talmira-standings'
// history: races 1, 4 and 7 take part in the turn, owning 1, 2 and 3 planets
// on the ring (3.0 points each); race 2 owns a planet too but does not take
// part.
#pragma once

#include "support/host_game.h"

#include <cstdint>
#include <string>

namespace talmira::test {

Game smallGame(int16_t turn);

// The history's rows of smallGame's turn, as the tests' own text.
std::string smallGameRows(int turn);

}  // namespace talmira::test
