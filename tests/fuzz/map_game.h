// The standings fuzzer's own view of a game's identity, apart from the program's: the game that
// the history names for a map, "map-" and the first 16 hexadecimal digits of the SHA-256 of its
// 500 (x, y) pairs as 16-bit little-endian words, x first. The digest is the tools' own, which
// its tests hold to the published vectors; which bytes it is taken of is the fuzzer's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::fuzz {

struct MapPair {
  int16_t x = 0;
  int16_t y = 0;
};

std::string gameOfPairs(const std::vector<MapPair>& pairs);

}  // namespace talmira::fuzz
