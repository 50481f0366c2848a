// A game as the tests make it, and the host files that hold it: the one
// place where the tests write the layout of race.nm, gen.hst, nextturn.hst,
// pdata.hst and xyplan.dat. The bytes are written to a directory (writeGame)
// or loaded onto the disk in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace talmira::test {

// An unowned planet on the scoring ring unless a test says otherwise.
struct Planet {
  int16_t owner = 0;
  int16_t x = 2500;
  int16_t y = 2000;
};

struct Game {
  std::string names[11];  // each padded with blanks, or cut, to the 20 bytes of race.nm
  int16_t active[11] = {};
  int16_t turn = 0;
  std::vector<Planet> planets;  // planet 1 first; the rest of the 500 are Planet{}
  // A host file's bytes cut to this length, or missing when -1; whole when not listed.
  std::map<std::string, int64_t> cutTo;
};

// The host files by name, in their full sizes with other game data in the
// bytes that are not read, then cut or left out as cutTo says.
std::map<std::string, std::string> hostFilesOf(const Game& game);

// Writes hostFilesOf(game) into the directory, which it makes where missing.
void writeGame(const std::string& directory, const Game& game);

// The planets the race owns by the files as written: owners cut off or
// missing count as 0.
int32_t ownedPlanets(const Game& game, int race);

}  // namespace talmira::test
