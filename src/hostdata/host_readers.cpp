// Words are 16-bit little-endian two's complement, read into the record as
// stored; a word cut by the end of its file keeps its first byte.
#include "hostdata/host_readers.h"

#include "hostdata/record_files.h"
#include "hostdata/stored_integers.h"

namespace talmira {

namespace {

constexpr int planetCount = 500;
constexpr uint16_t planetRecordLength = 85;
constexpr uint16_t coordinatesLength = 6;

int16_t readWord(int slot) {
  uint8_t word[2];
  readField(slot, word, sizeof word);
  return wordAt(word);
}

}  // namespace

void readRaceNames(const DataDirectory& directory, Standings& standings) {
  openBinary(dataFilePath(directory, "race.nm"), 1);
  seekTo(1, 331);
  for (int i = 1; i <= raceCount; ++i) {
    standings.rows[i].raceNumber = static_cast<int16_t>(i);
    readField(1, standings.rows[i].name, raceNameLength);
  }
  closeFiles(1);
}

void readParticipation(const DataDirectory& directory, Standings& standings) {
  openBinary(dataFilePath(directory, "gen.hst"), 1);
  seekTo(1, 47);
  for (int i = 1; i <= raceCount; ++i) standings.rows[i].active = readWord(1);
  closeFiles(1);
}

int16_t readTurnNumber(const DataDirectory& directory) {
  openBinary(dataFilePath(directory, "nextturn.hst"), 1);
  seekTo(1, 19);
  int16_t turnNumber = readWord(1);
  closeFiles(1);
  return turnNumber;
}

void walkPlanets(const DataDirectory& directory, Standings& standings, PlanetAction action) {
  openBinary(dataFilePath(directory, "pdata.hst"), 1);
  seekTo(1, 3);
  openBinary(dataFilePath(directory, "xyplan.dat"), 2);
  uint8_t planet[planetRecordLength];
  uint8_t coordinates[coordinatesLength];
  for (int k = 1; k <= planetCount; ++k) {
    // Both records are read for every planet, so the two files stay in step.
    readField(1, planet, planetRecordLength);
    readField(2, coordinates, coordinatesLength);
    int16_t owner = wordAt(planet);
    if (owner != 0) action(standings, owner, wordAt(coordinates), wordAt(coordinates + 2));
  }
  closeFiles(1, 2);
}

}  // namespace talmira
