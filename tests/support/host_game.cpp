/*
 * Builds the five host files as byte strings from a Game, filler standing in the bytes between the
 * fields, and shortens or drops them last, so offsets are laid out as for whole files. writeGame
 * puts that result on disk, while ownedPlanets works out the expected count from the Game and the
 * same cutTo, without reading the files back.
 */
#include "support/host_game.h"

#include "support/stored_bytes.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdint>

namespace talmira::test {

namespace {

constexpr size_t planetCount = 500;
constexpr size_t planetRecord = 85;

}  // namespace

std::map<std::string, std::string> hostFilesOf(const Game& game) {
  std::map<std::string, std::string> files;
  // The names start at offset 330, 20 bytes each: the third at 370.
  std::string races(330, '#');
  for (const std::string& name : game.names) races += (name + std::string(20, ' ')).substr(0, 20);
  files["race.nm"] = races + std::string(132, '~');

  std::string general(46, '\x11');
  for (int16_t active : game.active) general += word(active);
  files["gen.hst"] = general + std::string(89, '\x22');

  files["nextturn.hst"] = std::string(18, '\x33') + word(game.turn) + "\x44";

  std::string planets = word(static_cast<int32_t>(planetCount));
  std::string coordinates;
  for (size_t k = 0; k < planetCount; ++k) {
    const Planet planet = k < game.planets.size() ? game.planets[k] : Planet{};
    planets += word(planet.owner) + std::string(planetRecord - 2, static_cast<char>('A' + k % 26));
    coordinates += word(planet.x) + word(planet.y) + word(static_cast<int32_t>(k));
  }
  files["pdata.hst"] = planets + "tail";
  files["xyplan.dat"] = coordinates + "tail";

  for (const auto& [name, length] : game.cutTo) {
    if (length < 0) {
      files.erase(name);
    } else {
      // A cutTo name outside the five throws here, but passes unnoticed with -1.
      std::string& bytes = files.at(name);
      // The smaller length wins, as resize would otherwise lengthen the file with zero bytes.
      bytes.resize(std::min(bytes.size(), static_cast<size_t>(length)));
    }
  }
  return files;
}

// A file left out by cutTo is not written, but one already in the directory stays.
void writeGame(const std::string& directory, const Game& game) {
  if (!fileExists(directory)) makeDirectory(directory);
  for (const auto& [name, bytes] : hostFilesOf(game)) writeFileBytes(directory + "/" + name, bytes);
}

int32_t ownedPlanets(const Game& game, int race) {
  const auto cut = game.cutTo.find("pdata.hst");
  // A missing file's -1 ends the loop at its first planet, giving 0.
  const int64_t length = cut == game.cutTo.end() ? INT64_MAX : cut->second;
  int32_t count = 0;
  // Planets past the vector have owner 0 and go uncounted, so race must not be 0.
  for (size_t k = 0; k < game.planets.size() && k < planetCount; ++k) {
    // The owner word starts at byte 3 + 85 k; a word cut in two keeps its first byte.
    const int64_t start = 2 + static_cast<int64_t>(planetRecord * k);
    if (length <= start) break;
    int16_t owner = game.planets[k].owner;
    // With length 88, the second planet (start 87) keeps one byte: owner 258 becomes 2.
    if (length == start + 1) owner = static_cast<int16_t>(owner & 0xFF);
    if (owner == race) ++count;
  }
  return count;
}

}  // namespace talmira::test
