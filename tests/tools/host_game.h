// Data directories for the standings tool's tests, made by the tests' own code: a game's five
// host files from a plain record, random games from a seed, and what a player should see of a
// stored name, from a table of the glyphs that the generator uses.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace talmira::test {

struct HostPlanet {
  int16_t owner = 0;
  int16_t x = 2000;
  int16_t y = 2000;
};

struct HostGame {
  std::string names[11];  // the 20 stored bytes each
  int16_t active[11] = {};
  int16_t turn = 0;
  std::vector<HostPlanet> planets;  // planet 1 first; the rest of the 500 unowned
  // A host file's bytes cut to this length, or missing when -1; whole when not listed.
  std::map<std::string, int64_t> cutTo;
};

// The name padded with blanks to 20 bytes.
std::string storedName(const std::string& name);

// Races 1, 4 and 7 take part in the turn, owning 1, 2 and 3 planets on the ring (3.0 points
// each); the other races own a planet too but do not take part.
HostGame smallGame(int16_t turn);
// The history's rows of smallGame's turn, as the tests' own text.
std::string smallGameRows(int turn);

void writeHostGame(const std::string& directory, const HostGame& game);

// A game of odd turns, participation words, owners inside and outside 1 to 11, coordinates that
// score from -7.5 to 3.0 points, names of printable ASCII, code page 437 letters, control
// bytes, zero bytes and trailing blanks, and now and then a host file cut short or missing, or a
// turn in which no race takes part.
HostGame randomGame(std::mt19937& random);

// The name as a PC screen shows it, by the tests' own table of the glyphs that randomGame uses:
// zero bytes left out, trailing blanks removed. Throws for a byte that the table lacks.
std::string shownName(const std::string& stored);

// The planets the race owns by the files as written: owners cut off or missing count as 0.
int32_t ownedPlanets(const HostGame& game, int race);

}  // namespace talmira::test
