#include "history/turn_standings.h"

#include "common/sha256.h"
#include "console/terminal_glyphs.h"
#include "files/file_closing.h"
#include "files/record_files.h"
#include "hostdata/stored_integers.h"
#include "scoring/ranking.h"
#include "scoring/ring_scoring.h"

#include <array>
#include <cstddef>

namespace talmira::tools {

namespace {

// The planet files as host_readers.cpp describes them; the slots are free again between its
// readers.
constexpr int planetSlot = 1;
constexpr int coordinatesSlot = 2;
constexpr std::size_t planetRecordLength = 85;
constexpr std::size_t coordinatesLength = 6;

// What the planet walk finds: the planets that each race owns, and the map's (x, y) pairs as it
// reads them.
struct PlanetWalk {
  std::int32_t ownedPlanets[raceCount + 1] = {};
  std::uint8_t mapPairs[planetCount * 4] = {};
};

// The walk of walkPlanets, over the same bytes, but each file's 500 records taken in one
// transfer rather than one a record: zeros past a file's end as there, and a thousand system
// calls fewer, which the start of every recording pays.
void walkPlanetFiles(const DataDirectory& directory, Standings& standings, HostFiles& read,
                     PlanetWalk& walk) {
  std::uint8_t planets[planetCount * planetRecordLength];
  std::uint8_t coordinates[planetCount * coordinatesLength];
  openBinaryExisting(dataFilePath(directory, "pdata.hst"), planetSlot);
  read.identities[3] = fileIdentityAt(planetSlot);
  openBinaryExisting(dataFilePath(directory, "xyplan.dat"), coordinatesSlot);
  read.identities[4] = fileIdentityAt(coordinatesSlot);
  readFieldAt(planetSlot, 3, planets, static_cast<std::uint16_t>(sizeof planets));
  readFieldAt(coordinatesSlot, 1, coordinates, static_cast<std::uint16_t>(sizeof coordinates));
  closeFiles(planetSlot, coordinatesSlot);
  for (std::size_t k = 0; k < planetCount; ++k) {
    const std::int16_t owner = wordAt(planets + k * planetRecordLength);
    const std::int16_t x = wordAt(coordinates + k * coordinatesLength);
    const std::int16_t y = wordAt(coordinates + k * coordinatesLength + 2);
    putWord(walk.mapPairs + 4 * k, x);
    putWord(walk.mapPairs + 4 * k + 2, y);
    if (owner == 0) continue;
    addPlanetPoints(standings, owner, x, y);
    if (owner >= 1 && owner <= raceCount) ++walk.ownedPlanets[owner];
  }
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
  PlanetWalk walk;
  walkPlanetFiles(directory, standings, turn.read, walk);
  turn.game = gameOfMap(
      std::string_view(reinterpret_cast<const char*>(walk.mapPairs), sizeof walk.mapPairs));
  const std::string_view game = turn.texts.emplace_back(turn.game);
  rankStandings(standings);
  for (int i = 1; i <= raceCount; ++i) {
    const RaceEntry& entry = standings.rows[i];
    if (entry.active == 0) continue;
    StandingsRow row;
    row.turn = turn.turn;
    row.rank = static_cast<std::int32_t>(turn.rows.size() + 1);
    row.race = entry.raceNumber;
    row.name = turn.texts.emplace_back(screenName(entry.name));
    row.score = entry.score;
    row.planets = walk.ownedPlanets[entry.raceNumber];
    row.game = game;
    turn.rows.push_back(row);
  }
  return turn;
}

}  // namespace talmira::tools
