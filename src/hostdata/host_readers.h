// Readers of the game host's data files: each opens its file for reading
// only, reads fixed byte positions, and closes it again before the next one
// runs. The open that each reader is given decides what a missing file is:
// talmira's (openBinaryForReading) creates it empty, to read as zeros; the
// tools' (openBinaryExisting) refuses it. The planet walk opens as talmira
// does: the tools read the two planet files whole. Nothing read is validated.
#pragma once

#include "files/record_files.h"
#include "hostdata/data_directory.h"
#include "platform/platform.h"
#include "scoring/standings.h"

#include <cstdint>

namespace talmira {

inline constexpr int hostFileCount = 5;
// The planets that pdata.hst and xyplan.dat hold, numbered from 1.
inline constexpr int planetCount = 500;

// The identities of the files that the readers read, in their order
// (race.nm, gen.hst, nextturn.hst, pdata.hst, xyplan.dat): nothing that the
// run writes may land in one of them.
struct HostFiles {
  FileIdentity identities[hostFileCount];
};

// The positions each reader takes are described atop host_readers.cpp.
void readRaceNames(const DataDirectory& directory, Standings& standings, HostFiles& read,
                   ReadingOpen open = openBinaryForReading);
void readParticipation(const DataDirectory& directory, Standings& standings, HostFiles& read,
                       ReadingOpen open = openBinaryForReading);
int16_t readTurnNumber(const DataDirectory& directory, HostFiles& read,
                       ReadingOpen open = openBinaryForReading);

using PlanetAction = void (*)(Standings& standings, int16_t owner, int16_t x, int16_t y);

// `action` is called for each planet with an owner, in planet order.
void walkPlanets(const DataDirectory& directory, Standings& standings, PlanetAction action,
                 HostFiles& read);

}  // namespace talmira
