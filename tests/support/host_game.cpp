/*
 * Builds the host files as byte strings in memory, setting the game's values between runs of
 * filler, so that a read at a wrong offset gives a wrong value.
 */
#include "support/host_game.h"

#include "support/stored_bytes.h"

namespace talmira::test {

std::map<std::string, std::string> hostFilesOf(const Game& game) {
  std::map<std::string, std::string> files;
  std::string races(330, '#');
  // Padding, then cutting, makes each name exactly 20 bytes: race.nm has 330 + 11 * 20 + 132 =
  // 682.
  for (const std::string& name : game.names) races += (name + std::string(20, ' ')).substr(0, 20);
  files["race.nm"] = races + std::string(132, '~');

  std::string general(46, '\x11');
  for (int16_t active : game.active) general += word(active);
  files["gen.hst"] = general + std::string(89, '\x22');

  files["nextturn.hst"] = std::string(18, '\x33') + word(game.turn) + "\x44";

  std::string planets = word(500);
  std::string coordinates;
  for (size_t k = 0; k < 500; ++k) {
    Planet planet = k < game.planets.size() ? game.planets[k] : Planet{0, 2500, 2000};
    // The filler letter changes with the record: 'A' for k = 0, 'B' for k = 1 and again for k =
    // 27.
    planets += word(planet.owner) + std::string(83, static_cast<char>('A' + k % 26));
    coordinates += word(planet.x) + word(planet.y) + word(static_cast<int32_t>(k));
  }
  files["pdata.hst"] = planets + "tail";
  files["xyplan.dat"] = coordinates + "tail";
  return files;
}

}  // namespace talmira::test
