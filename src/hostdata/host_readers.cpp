// The game host's five data files, as far as they are read. Positions are
// 1-based; a word is 16-bit little-endian two's complement, taken as stored
// (a word cut by the end of its file keeps its first byte). Every other byte
// is not read and may hold anything, or be absent.
//
//   file          position       width           what the program takes
//   race.nm       331 + 20(i-1)  20 bytes        name of race i, i = 1..11
//   gen.hst       47 + 2(i-1)    word            race i takes part when not 0
//   nextturn.hst  19             word            the turn number
//   pdata.hst     3 + 85(k-1)    85-byte record  planet k, k = 1..500: its
//                                                first word is the owner
//   xyplan.dat    1 + 6(k-1)     6-byte record   planet k: x word, y word,
//                                                a word not used
//
// The host keeps other game data in the bytes around these fields, so each
// reader seeks to its first field and reads its fields in order, one
// transfer each. Record k of pdata.hst and of xyplan.dat describe the same
// planet: the walk pairs them by their order alone.
#include "hostdata/host_readers.h"

#include "files/file_closing.h"
#include "files/record_files.h"
#include "hostdata/stored_integers.h"

namespace talmira {

namespace {

// The readers of one file use slot 1; the planet walk adds the coordinates
// in slot 2.
constexpr int fileSlot = 1;
constexpr int coordinatesSlot = 2;
constexpr uint16_t planetRecordLength = 85;
constexpr uint16_t coordinatesLength = 6;

int16_t readWord(int slot) {
  uint8_t word[2];
  readField(slot, word, sizeof word);
  return wordAt(word);
}

}  // namespace

void readRaceNames(const DataDirectory& directory, Standings& standings, HostFiles& read,
                   ReadingOpen open) {
  open(dataFilePath(directory, "race.nm"), fileSlot);
  read.identities[0] = fileIdentityAt(fileSlot);
  seekTo(fileSlot, 331);
  for (int i = 1; i <= raceCount; ++i) {
    standings.rows[i].raceNumber = static_cast<int16_t>(i);
    readField(fileSlot, standings.rows[i].name, raceNameLength);
  }
  closeFiles(fileSlot);
}

void readParticipation(const DataDirectory& directory, Standings& standings, HostFiles& read,
                       ReadingOpen open) {
  open(dataFilePath(directory, "gen.hst"), fileSlot);
  read.identities[1] = fileIdentityAt(fileSlot);
  seekTo(fileSlot, 47);
  for (int i = 1; i <= raceCount; ++i) standings.rows[i].active = readWord(fileSlot);
  closeFiles(fileSlot);
}

int16_t readTurnNumber(const DataDirectory& directory, HostFiles& read, ReadingOpen open) {
  open(dataFilePath(directory, "nextturn.hst"), fileSlot);
  read.identities[2] = fileIdentityAt(fileSlot);
  seekTo(fileSlot, 19);
  int16_t turnNumber = readWord(fileSlot);
  closeFiles(fileSlot);
  return turnNumber;
}

void walkPlanets(const DataDirectory& directory, Standings& standings, PlanetAction action,
                 HostFiles& read) {
  openBinaryForReading(dataFilePath(directory, "pdata.hst"), fileSlot);
  read.identities[3] = fileIdentityAt(fileSlot);
  seekTo(fileSlot, 3);
  openBinaryForReading(dataFilePath(directory, "xyplan.dat"), coordinatesSlot);
  read.identities[4] = fileIdentityAt(coordinatesSlot);
  uint8_t planet[planetRecordLength];
  uint8_t coordinates[coordinatesLength];
  for (int k = 1; k <= planetCount; ++k) {
    // Both records are read for every planet, so the two files stay in step.
    readField(fileSlot, planet, planetRecordLength);
    readField(coordinatesSlot, coordinates, coordinatesLength);
    int16_t owner = wordAt(planet);
    if (owner != 0) action(standings, owner, wordAt(coordinates), wordAt(coordinates + 2));
  }
  closeFiles(fileSlot, coordinatesSlot);
}

}  // namespace talmira
