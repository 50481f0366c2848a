// A game as the tests make it, and the host files that hold it: the one
// place where the tests write the layout of race.nm, gen.hst, nextturn.hst,
// pdata.hst and xyplan.dat. The bytes are written to a directory
// (writeGame, tests/e2e/game_fixture.h) or loaded onto the disk in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace talmira::test {

struct Planet {
  int16_t owner = 0;
  int16_t x = 0;
  int16_t y = 0;
};

struct Game {
  std::string names[11];  // each padded with blanks to 20 bytes
  int16_t active[11] = {};
  int16_t turn = 0;
  std::vector<Planet> planets;  // planet 1 first; the rest of the 500 unowned, at (2500, 2000)
};

// The five host files by name, in their full sizes, with other game data in
// the bytes that are not read.
std::map<std::string, std::string> hostFilesOf(const Game& game);

}  // namespace talmira::test
