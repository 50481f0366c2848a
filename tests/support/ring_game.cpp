#include "support/ring_game.h"

#include "support/host_game.h"
#include "support/stored_bytes.h"

namespace talmira::test {

namespace {

constexpr int planetCount = 500;

// Twenty bytes, as race.nm holds a name.
std::string nameOf(int race) {
  std::string name = "Ring race " + std::to_string(race);
  return name + std::string(20 - name.size(), ' ');
}

// 3.0 points for each of its planets, in the report's six characters.
std::string scoreOf(int race) {
  std::string points = std::to_string(3 * race) + ".0";
  return std::string(6 - points.size(), ' ') + points;
}

}  // namespace

std::map<std::string, std::string> ringGameFiles(int16_t turn) {
  Game game;
  for (int race = 1; race <= ringGameRaces; ++race) {
    game.names[race - 1] = nameOf(race);
    game.active[race - 1] = 1;
  }
  game.turn = turn;
  // Race k owns planets k(k-1)/2 + 1 to k(k+1)/2, all at (2500, 2000); the
  // others lie off the ring.
  int owner = 1;
  int ownedByThisOwner = 0;
  for (int k = 0; k < planetCount; ++k) {
    int planetOwner = owner <= ringGameRaces ? owner : 0;
    if (owner <= ringGameRaces && ++ownedByThisOwner == owner) {
      ++owner;
      ownedByThisOwner = 0;
    }
    game.planets.push_back({static_cast<int16_t>(planetOwner),
                            static_cast<int16_t>(planetOwner != 0 ? 2500 : 1000 + k), 2000});
  }
  return hostFilesOf(game);
}

std::vector<int16_t> ringGameRanking() {
  std::vector<int16_t> ranking;
  for (int race = ringGameRaces; race >= 1; --race) ranking.push_back(static_cast<int16_t>(race));
  return ranking;
}

std::string ringGameMessage(int16_t turn) {
  std::string plain = "<<< PUNTEGGIO >>>\r\rTurno";
  plain += (turn < 0 ? "-" : " ") + std::to_string(turn < 0 ? -int32_t{turn} : int32_t{turn});
  plain += "\r\r";
  for (int16_t race : ringGameRanking()) plain += nameOf(race) + " " + scoreOf(race) + "\r";
  return encoded(plain);
}

}  // namespace talmira::test
