#include "support/ring_game.h"

namespace talmira::test {

namespace {

constexpr int planetCount = 500;

std::string word(int32_t value) {
  auto raw = static_cast<uint32_t>(value);
  return {static_cast<char>(raw & 0xFF), static_cast<char>((raw >> 8) & 0xFF)};
}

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
  std::map<std::string, std::string> files;
  std::string names(330, '#');
  for (int race = 1; race <= ringGameRaces; ++race) names += nameOf(race);
  files["race.nm"] = names + std::string(132, '~');

  std::string general(46, '\x11');
  for (int race = 1; race <= ringGameRaces; ++race) general += word(1);
  files["gen.hst"] = general + std::string(89, '\x22');

  files["nextturn.hst"] = std::string(18, '\x33') + word(turn) + "\x44";

  // Race k owns planets k(k-1)/2 + 1 to k(k+1)/2, all at (2500, 2000).
  std::string planets = word(planetCount);
  std::string coordinates;
  int owner = 1;
  int ownedByThisOwner = 0;
  for (int k = 0; k < planetCount; ++k) {
    int planetOwner = owner <= ringGameRaces ? owner : 0;
    if (owner <= ringGameRaces && ++ownedByThisOwner == owner) {
      ++owner;
      ownedByThisOwner = 0;
    }
    planets += word(planetOwner) + std::string(83, static_cast<char>('A' + k % 26));
    coordinates += word(planetOwner != 0 ? 2500 : 1000 + k) + word(2000) + word(k);
  }
  files["pdata.hst"] = planets + "tail";
  files["xyplan.dat"] = coordinates + "tail";
  return files;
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
  std::string stored;
  for (char byte : plain) stored += static_cast<char>(static_cast<uint8_t>(byte) + 13);
  return stored;
}

}  // namespace talmira::test
