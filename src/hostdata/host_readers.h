// Readers of the game host's data files: each opens its file, reads fixed
// byte positions, and closes it again before the next one runs. A missing
// file is created empty and reads as zeros; nothing read is validated.
#pragma once

#include "hostdata/data_directory.h"
#include "scoring/standings.h"

#include <cstdint>

namespace talmira {

// race.nm: 11 name fields of 20 bytes from byte 331 (race i at 331 + 20(i-1)).
void readRaceNames(const DataDirectory& directory, Standings& standings);
// gen.hst: 11 participation words from byte 47 (race i at 47 + 2(i-1)).
void readParticipation(const DataDirectory& directory, Standings& standings);
// nextturn.hst: the turn number, the word at bytes 19-20.
int16_t readTurnNumber(const DataDirectory& directory);

using PlanetAction = void (*)(Standings& standings, int16_t owner, int16_t x, int16_t y);

// pdata.hst: 500 planet records of 85 bytes from byte 3, the owner word
// first. xyplan.dat: 500 coordinate records of 6 bytes from byte 1: x, y and
// a word not used. Record k of both files is planet k; `action` is called for
// each planet with an owner, in planet order.
void walkPlanets(const DataDirectory& directory, Standings& standings, PlanetAction action);

}  // namespace talmira
