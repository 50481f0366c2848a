// Readers of the game host's data files: each opens its file, reads fixed
// byte positions, and closes it again before the next one runs. A missing
// file is created empty and reads as zeros; nothing read is validated.
#pragma once

#include "hostdata/data_directory.h"
#include "scoring/standings.h"

#include <cstdint>

namespace talmira {

// The positions each reader takes are described atop host_readers.cpp.
void readRaceNames(const DataDirectory& directory, Standings& standings);
void readParticipation(const DataDirectory& directory, Standings& standings);
int16_t readTurnNumber(const DataDirectory& directory);

using PlanetAction = void (*)(Standings& standings, int16_t owner, int16_t x, int16_t y);

// `action` is called for each planet with an owner, in planet order.
void walkPlanets(const DataDirectory& directory, Standings& standings, PlanetAction action);

}  // namespace talmira
