// The sample game's host files as bytes, and the fields of them that a season changes from turn
// to turn. Words are 16-bit little-endian two's complement.
#pragma once

#include "scoring/standings.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace talmira::tools {

using Bytes = std::vector<unsigned char>;

// The five host files of one turn.
struct SampleGame {
  Bytes raceFile;        // race.nm
  Bytes genFile;         // gen.hst: the host's time, then the races that take part
  Bytes nextTurnFile;    // nextturn.hst: the host's time and the turn number
  Bytes planetFile;      // pdata.hst: the count, then each planet's owner and stock
  Bytes coordinateFile;  // xyplan.dat: each planet's x, y and a zero
};

// The invented game of turn 42 that the maker writes without a season: a fixed-seed splitmix64
// generator and integer arithmetic alone make it, so every machine and compiler writes the same
// bytes.
SampleGame makeSampleGame();

// The host's time as it writes it, "MM-DD-YYYYHH:MM:SS".
inline constexpr std::size_t hostTimestampSize = 18;

std::int32_t turnOf(const SampleGame& game);
void setTurn(SampleGame& game, std::int32_t turn, std::string_view hostTimestamp);

// Races count from 1 to 11, planets from 1 to 500; owner 0 is nobody.
bool takesPart(const SampleGame& game, std::int32_t race);
void setTakesPart(SampleGame& game, std::int32_t race, bool active);
std::int32_t ownerOf(const SampleGame& game, std::int32_t planet);
void setOwner(SampleGame& game, std::int32_t planet, std::int32_t owner);
// The planets that each race owns, by race; [0] those that nobody owns.
std::array<std::int32_t, raceCount + 1> planetsOf(const SampleGame& game);
std::int16_t xOf(const SampleGame& game, std::int32_t planet);
std::int16_t yOf(const SampleGame& game, std::int32_t planet);

// The random numbers of the game and of a season: splitmix64, whose sequence from a seed is the
// same everywhere.
struct Prng {
  std::uint64_t state;
};

// A value from 0 to bound - 1.
std::int32_t randomBelow(Prng& prng, std::uint32_t bound);

// A race from 1 to 11 by its relative chance to own a planet, so that the standings come out
// uneven.
std::int32_t pickRace(Prng& prng);

}  // namespace talmira::tools
