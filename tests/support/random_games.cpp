/*
 * Builds one game from draws on the caller's generator: names, participation words, a turn,
 * planets, and last an oddity that may spoil a host file or clear the participation words. Each
 * draw advances that generator, so adding, dropping or reordering one changes what follows from
 * the same seed. Ordinary values are mixed with arbitrary 16-bit words, so that odd input turns up
 * too.
 */
#include "support/random_games.h"

#include "support/host_files.h"
#include "support/shown_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace talmira::test {

namespace {

// Both ends are included, and high must not be below low: -500 to 4500 gives remainders 0 to 5000,
// shifted down by 500.
int uniform(std::mt19937& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<uint32_t>(high - low + 1));
}

std::string randomName(std::mt19937& random) {
  std::string name;
  // Each pass adds one byte, so the name cannot outgrow 20 bytes and the padding brings it to
  // exactly 20.
  const int length = uniform(random, 0, 20);
  for (int i = 0; i < length; ++i) {
    const int kind = uniform(random, 0, 9);
    if (kind < 6) {
      name += static_cast<char>(uniform(random, 32, 126));
    } else if (kind < 9) {
      const int glyph = uniform(random, 0, static_cast<int>(nameGlyphs.size()) - 1);
      name += static_cast<char>(nameGlyphs[static_cast<size_t>(glyph)].byte);
    } else {
      name += '\0';
    }
  }
  // Padded with blanks, or zeros, or a mix, as hosts leave them.
  while (name.size() < 20) name += uniform(random, 0, 2) == 0 ? '\0' : ' ';
  return name;
}

int16_t randomWord(std::mt19937& random) { return static_cast<int16_t>(random() & 0xFFFFu); }

}  // namespace

Game randomGame(std::mt19937& random) {
  Game game;
  for (std::string& name : game.names) name = randomName(random);
  for (int16_t& active : game.active) active = uniform(random, 0, 2) == 0 ? 0 : randomWord(random);
  const int turnKind = uniform(random, 0, 9);
  game.turn = turnKind == 0   ? 0
              : turnKind == 1 ? randomWord(random)
                              : static_cast<int16_t>(uniform(random, 1, 300));
  const int owned = uniform(random, 0, 500);
  for (int k = 0; k < owned; ++k) {
    Planet planet;
    const int ownerKind = uniform(random, 0, 19);
    planet.owner = ownerKind < 10   ? static_cast<int16_t>(uniform(random, 1, 11))
                   : ownerKind < 18 ? 0
                                    : randomWord(random);
    planet.x = static_cast<int16_t>(uniform(random, -500, 4500));
    planet.y = static_cast<int16_t>(uniform(random, -500, 4500));
    game.planets.push_back(planet);
  }
  // Now and then one host file cut short or missing, or a turn in which no race takes part.
  const int oddity = uniform(random, 0, 19);
  // Drawn whatever the oddity, so the number of draws here does not depend on whether the file is
  // used.
  const char* file = hostFiles[static_cast<size_t>(uniform(random, 0, 4))];
  if (oddity < 2) {
    game.cutTo[file] = uniform(random, 0, 600);
  } else if (oddity < 4) {
    game.cutTo[file] = -1;
  } else if (oddity == 4) {
    std::fill(std::begin(game.active), std::end(game.active), int16_t{0});
  }
  return game;
}

}  // namespace talmira::test
