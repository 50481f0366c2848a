#include "sample_game/sample_season.h"

#include "hostdata/host_readers.h"
#include "scoring/ring_scoring.h"
#include "scoring/standings.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace talmira::tools {

namespace {

constexpr std::uint64_t seasonSeed = 0x5E1A7C0FFEE2D4B3u;

// The host runs a turn a day at the time of the sample game, from 1 December 2026.
std::string hostTimestampOf(std::int32_t turn) {
  using namespace std::chrono;
  const year_month_day day{sys_days{year{2026} / December / 1} + days{turn - 1}};
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02u-%02u-%04d13:45:10",
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()),
                static_cast<int>(day.year()));
  return text.data();
}

// From 4 to 8 planets each go to a race that did not own them, drawn by a generator of the turn
// and the variation.
void changeHands(SampleGame& game, std::int32_t turn, std::uint64_t variation) {
  Prng prng{seasonSeed ^ (static_cast<std::uint64_t>(turn) << 32) ^ variation};
  const std::int32_t changes = 4 + randomBelow(prng, 5);
  for (std::int32_t change = 0; change < changes; ++change) {
    const std::int32_t planet = 1 + randomBelow(prng, planetCount);
    std::int32_t owner = pickRace(prng);
    if (owner == ownerOf(game, planet)) owner = owner % raceCount + 1;
    setOwner(game, planet, owner);
  }
}

// Each race's score in tenths, as talmira adds up its planets' points.
std::array<std::int32_t, raceCount + 1> scoresOf(const SampleGame& game) {
  std::array<std::int32_t, raceCount + 1> scores{};
  for (std::int32_t planet = 1; planet <= planetCount; ++planet) {
    const std::int32_t owner = ownerOf(game, planet);
    if (owner != 0) {
      scores[static_cast<std::size_t>(owner)] += planetPoints(xOf(game, planet), yOf(game, planet));
    }
  }
  return scores;
}

// Whether the standings can tell that planets changed hands: of the races that take part in
// both turns, one owns fewer planets than before (`then`, by race) and another more.
bool handsChanged(const SampleGame& before, const std::array<std::int32_t, raceCount + 1>& then,
                  const SampleGame& after) {
  const std::array<std::int32_t, raceCount + 1> now = planetsOf(after);
  bool fewer = false;
  bool more = false;
  for (std::int32_t race = 1; race <= raceCount; ++race) {
    if (!takesPart(before, race) || !takesPart(after, race)) continue;
    const auto row = static_cast<std::size_t>(race);
    fewer = fewer || now[row] < then[row];
    more = more || now[row] > then[row];
  }
  return fewer && more;
}

}  // namespace

SharedLead sharedLeadOf(const SampleGame& game) {
  const std::array<std::int32_t, raceCount + 1> scores = scoresOf(game);
  std::int32_t leader = 0;
  std::int32_t runnerUp = 0;
  for (std::int32_t race = 1; race <= raceCount; ++race) {
    if (!takesPart(game, race)) continue;
    const std::int32_t score = scores[static_cast<std::size_t>(race)];
    if (leader == 0 || score > scores[static_cast<std::size_t>(leader)]) {
      runnerUp = leader;
      leader = race;
    } else if (runnerUp == 0 || score > scores[static_cast<std::size_t>(runnerUp)]) {
      runnerUp = race;
    }
  }
  if (runnerUp == 0 ||
      scores[static_cast<std::size_t>(leader)] != scores[static_cast<std::size_t>(runnerUp)]) {
    return {};
  }
  return leader < runnerUp ? SharedLead{leader, runnerUp} : SharedLead{runnerUp, leader};
}

SampleGame firstSeasonTurn() {
  SampleGame game = makeSampleGame();
  for (std::int32_t race = 1; race <= raceCount; ++race) {
    setTakesPart(game, race, true);
  }
  setTurn(game, 1, hostTimestampOf(1));
  return game;
}

void advanceSeason(SampleGame& game) {
  const SampleGame before = game;
  const std::array<std::int32_t, raceCount + 1> then = planetsOf(before);
  const std::int32_t turn = turnOf(before) + 1;
  // The first variation of the turn's changes that shows what the turn must show: the turns
  // before are fixed, so the search always ends at the same one.
  for (std::uint64_t variation = 0;; ++variation) {
    game = before;
    setTakesPart(game, raceThatSitsOut, turn < firstTurnSatOut || turn > lastTurnSatOut);
    changeHands(game, turn, variation);
    if (handsChanged(before, then, game) &&
        (turn != turnOfSharedLead || sharedLeadOf(game).first != 0)) {
      break;
    }
  }
  setTurn(game, turn, hostTimestampOf(turn));
}

std::string turnFolderName(std::int32_t turn) {
  const std::string digits = std::to_string(turn);
  return "turn-" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

}  // namespace talmira::tools
