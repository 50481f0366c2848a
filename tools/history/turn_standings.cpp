#include "history/turn_standings.h"

#include "common/sha256.h"
#include "console/terminal_glyphs.h"
#include "hostdata/stored_integers.h"
#include "scoring/ranking.h"
#include "scoring/ring_scoring.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace talmira::tools {

namespace {

// The planets that each race owns by pdata.hst, counted in the one walk that scores them, and
// the map's coordinates as that walk reads them: the walk takes plain functions, so these live
// here.
std::int32_t ownedPlanets[raceCount + 1] = {};
std::uint8_t mapPairs[planetCount * 4] = {};
std::size_t pairsKept = 0;

void scoreAndCount(Standings& standings, std::int16_t owner, std::int16_t x, std::int16_t y) {
  addPlanetPoints(standings, owner, x, y);
  if (owner >= 1 && owner <= raceCount) ++ownedPlanets[owner];
}

// The walk reads every one of the 500 records, so each call fills the next pair.
void keepCoordinates(std::int16_t x, std::int16_t y) {
  putWord(mapPairs + 4 * pairsKept, x);
  putWord(mapPairs + 4 * pairsKept + 2, y);
  ++pairsKept;
}

}  // namespace

std::string gameOfMap(std::string_view pairs) {
  constexpr char digits[] = "0123456789abcdef";
  const std::array<std::uint8_t, 32> digest = sha256(pairs);
  std::string game = "map-";
  for (std::size_t i = 0; i < 8; ++i) {
    game += digits[digest[i] >> 4];
    game += digits[digest[i] & 15];
  }
  return game;
}

std::string screenName(const std::uint8_t (&name)[raceNameLength]) {
  std::string shown;
  for (const std::uint8_t byte : name) {
    if (byte == 0) continue;
    if (byte >= 32 && byte <= 126) {
      shown += static_cast<char>(byte);
    } else {
      shown += utf8Glyph(byte);
    }
  }
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

TurnStandings readTurnStandings(const DataDirectory& directory) {
  Standings standings;
  TurnStandings turn;
  const ReadingOpen open = openBinaryExisting;
  readRaceNames(directory, standings, turn.read, open);
  readParticipation(directory, standings, turn.read, open);
  turn.turn = readTurnNumber(directory, turn.read, open);
  std::fill(std::begin(ownedPlanets), std::end(ownedPlanets), 0);
  pairsKept = 0;
  walkPlanets(directory, standings, scoreAndCount, turn.read, open, keepCoordinates);
  turn.game = gameOfMap(std::string_view(reinterpret_cast<const char*>(mapPairs), sizeof mapPairs));
  rankStandings(standings);
  for (int i = 1; i <= raceCount; ++i) {
    const RaceEntry& entry = standings.rows[i];
    if (entry.active == 0) continue;
    StandingsRow row;
    row.turn = turn.turn;
    row.rank = static_cast<std::int32_t>(turn.rows.size() + 1);
    row.race = entry.raceNumber;
    row.name = screenName(entry.name);
    row.score = entry.score;
    row.planets = ownedPlanets[entry.raceNumber];
    row.game = turn.game;
    turn.rows.push_back(std::move(row));
  }
  return turn;
}

}  // namespace talmira::tools
