#include "history/turn_standings.h"

#include "console/terminal_glyphs.h"
#include "scoring/ranking.h"
#include "scoring/ring_scoring.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace talmira::tools {

namespace {

// The planets that each race owns by pdata.hst, counted in the one walk that scores them: the
// walk takes a plain function, so the count lives here.
std::int32_t ownedPlanets[talmira::raceCount + 1] = {};

void scoreAndCount(talmira::Standings& standings, std::int16_t owner, std::int16_t x,
                   std::int16_t y) {
  talmira::addPlanetPoints(standings, owner, x, y);
  if (owner >= 1 && owner <= talmira::raceCount) ++ownedPlanets[owner];
}

}  // namespace

std::string screenName(const std::uint8_t (&name)[talmira::raceNameLength]) {
  std::string shown;
  for (const std::uint8_t byte : name) {
    if (byte == 0) continue;
    if (byte >= 32 && byte <= 126) {
      shown += static_cast<char>(byte);
    } else {
      shown += talmira::utf8Glyph(byte);
    }
  }
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

TurnStandings readTurnStandings(const talmira::DataDirectory& directory) {
  talmira::Standings standings;
  TurnStandings turn;
  const talmira::ReadingOpen open = talmira::openBinaryExisting;
  talmira::readRaceNames(directory, standings, turn.read, open);
  talmira::readParticipation(directory, standings, turn.read, open);
  turn.turn = talmira::readTurnNumber(directory, turn.read, open);
  std::fill(std::begin(ownedPlanets), std::end(ownedPlanets), 0);
  talmira::walkPlanets(directory, standings, scoreAndCount, turn.read, open);
  talmira::rankStandings(standings);
  for (int i = 1; i <= talmira::raceCount; ++i) {
    const talmira::RaceEntry& entry = standings.rows[i];
    if (entry.active == 0) continue;
    StandingsRow row;
    row.turn = turn.turn;
    row.rank = static_cast<std::int32_t>(turn.rows.size() + 1);
    row.race = entry.raceNumber;
    row.name = screenName(entry.name);
    row.score = entry.score;
    row.planets = ownedPlanets[entry.raceNumber];
    turn.rows.push_back(std::move(row));
  }
  return turn;
}

}  // namespace talmira::tools
