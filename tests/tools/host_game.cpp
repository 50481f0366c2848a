/*
 * Makes the input of the standings tests and works out, apart from the program, what should come
 * of it. A HostGame is filled by smallGame or randomGame, and writeHostGame turns it into host
 * files on disk, cutting or leaving out those listed in cutTo. shownName and ownedPlanets derive
 * the expected results. The glyph table serves both randomName and shownName, and cutTo steers
 * both the written files and the planet count, so each pair has to change together.
 */
#include "host_game.h"

#include "support/host_game.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace talmira::test {

namespace {

constexpr size_t planetCount = 500;
// Bytes from one planet's owner word to the next in pdata.hst: the words of planets 1 and 2 start
// at offsets 2 and 87.
constexpr size_t planetRecord = 85;

// The bytes that randomGame puts in names beside printable ASCII, with their glyphs.
const std::map<unsigned char, std::string> glyphs = {
    {0x01, "\u263A"}, {0x07, "\u2022"}, {0x09, "\u25CB"}, {0x0A, "\u25D9"}, {0x0D, "\u266A"},
    {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x7F, "\u2302"}, {0x81, "\u00FC"}, {0x82, "\u00E9"},
    {0x9B, "\u00A2"}, {0xA4, "\u00F1"}, {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xE1, "\u00DF"},
    {0xE3, "\u03C0"}, {0xF2, "\u2265"}, {0xFF, "\u00A0"}};

// Both ends are included, and high must not be below low: for -500 to 4500 the remainder runs from
// 0 to 5000. The standard fixes mt19937's sequence, so a seed gives the same draws with every
// library.
int uniform(std::mt19937& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<uint32_t>(high - low + 1));
}

std::string randomName(std::mt19937& random) {
  std::string name;
  const int length = uniform(random, 0, 20);
  for (int i = 0; i < length; ++i) {
    const int kind = uniform(random, 0, 9);
    if (kind < 6) {
      name += static_cast<char>(uniform(random, 32, 126));
    } else if (kind < 9) {
      auto glyph = glyphs.begin();
      std::advance(glyph, uniform(random, 0, static_cast<int>(glyphs.size()) - 1));
      name += static_cast<char>(glyph->first);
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

std::string storedName(const std::string& name) {
  std::string stored = name;
  stored.resize(20, ' ');
  return stored;
}

// Races 7, 4 and 1 with 3, 2 and 1 planets at 3.0 points give 9.0, 6.0 and 3.0. A change to
// smallGame's planets or names has to be made here too.
std::string smallGameRows(int turn) {
  const std::string t = std::to_string(turn);
  return t + ",1,7,Corvane,9.0,3\r\n" + t + ",2,4,Brennic Two,6.0,2\r\n" + t +
         ",3,1,Ashvari,3.0,1\r\n";
}

HostGame smallGame(int16_t turn) {
  HostGame game;
  const char* names[11] = {"Ashvari", "Brennic", "Calloway", "Brennic Two", "Durn", "Eld",
                           "Corvane", "Fenn",    "Gorr",     "Hask",        "Ivo"};
  for (int i = 0; i < 11; ++i) game.names[i] = storedName(names[i]);
  game.active[0] = game.active[3] = game.active[6] = 1;
  game.turn = turn;
  // Race 7 leads with three planets on the ring, race 4 has two, race 1 one; race 2 owns one
  // but does not take part.
  const std::pair<int16_t, int> owned[] = {{7, 3}, {4, 2}, {1, 1}, {2, 1}};
  for (const auto& [race, count] : owned) {
    for (int i = 0; i < count; ++i) game.planets.push_back({race, 2500, 2000});
  }
  return game;
}

// The draws come in a fixed order from one generator, so adding or removing one changes what a
// seed gives for the rest of this game and for later games.
HostGame randomGame(std::mt19937& random) {
  HostGame game;
  for (std::string& name : game.names) name = randomName(random);
  for (int16_t& active : game.active) active = uniform(random, 0, 2) == 0 ? 0 : randomWord(random);
  const int turnKind = uniform(random, 0, 9);
  game.turn = turnKind == 0   ? 0
              : turnKind == 1 ? randomWord(random)
                              : static_cast<int16_t>(uniform(random, 1, 300));
  const int owned = uniform(random, 0, 500);
  for (int k = 0; k < owned; ++k) {
    HostPlanet planet;
    const int ownerKind = uniform(random, 0, 19);
    planet.owner = ownerKind < 10   ? static_cast<int16_t>(uniform(random, 1, 11))
                   : ownerKind < 18 ? 0
                                    : randomWord(random);
    planet.x = static_cast<int16_t>(uniform(random, -500, 4500));
    planet.y = static_cast<int16_t>(uniform(random, -500, 4500));
    game.planets.push_back(planet);
  }
  // Now and then one host file cut short or missing, or a turn in which no race takes part.
  static const std::array<const char*, 5> files = {"race.nm", "gen.hst", "nextturn.hst",
                                                   "pdata.hst", "xyplan.dat"};
  const int oddity = uniform(random, 0, 19);
  const char* file = files[static_cast<size_t>(uniform(random, 0, 4))];
  if (oddity < 2) {
    // A length at or above the file's size leaves it whole. For pdata.hst, 600 bytes keep at most
    // eight owner words, the eighth starting at offset 597.
    game.cutTo[file] = uniform(random, 0, 600);
  } else if (oddity < 4) {
    game.cutTo[file] = -1;
  } else if (oddity == 4) {
    std::fill(std::begin(game.active), std::end(game.active), int16_t{0});
  }
  return game;
}

void writeHostGame(const std::string& directory, const HostGame& game) {
  Game plain;
  for (size_t i = 0; i < 11; ++i) {
    plain.names[i] = game.names[i];
    plain.active[i] = game.active[i];
  }
  plain.turn = game.turn;
  for (const HostPlanet& planet : game.planets) {
    plain.planets.push_back({planet.owner, planet.x, planet.y});
  }
  makeDirectory(directory);
  for (auto& [name, bytes] : hostFilesOf(plain)) {
    const auto cut = game.cutTo.find(name);
    // Skipped before the cast below, which would turn -1 into a huge size and write the file
    // whole.
    if (cut != game.cutTo.end() && cut->second < 0) continue;
    if (cut != game.cutTo.end()) {
      bytes.resize(std::min(bytes.size(), static_cast<size_t>(cut->second)));
    }
    writeFileBytes(directory + "/" + name, bytes);
  }
}

// Zero bytes go first, so blanks on either side of them at the end are removed as well; the
// no-break space shown for 0xFF stays.
std::string shownName(const std::string& stored) {
  std::string shown;
  for (const char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) continue;
    if (byte >= 32 && byte <= 126) {
      shown += c;
      continue;
    }
    const auto glyph = glyphs.find(byte);
    if (glyph == glyphs.end()) throw std::out_of_range("no glyph for a name byte");
    shown += glyph->second;
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

int32_t ownedPlanets(const HostGame& game, int race) {
  const auto cut = game.cutTo.find("pdata.hst");
  const int64_t length = cut == game.cutTo.end() ? INT64_MAX : cut->second;
  int32_t count = 0;
  for (size_t k = 0; k < game.planets.size() && k < planetCount; ++k) {
    // The owner word starts at byte 3 + 85 k; a word cut in two keeps its first byte.
    const int64_t start = 2 + static_cast<int64_t>(planetRecord * k);
    // A length of -1, for a missing file, ends the loop at planet 1.
    if (length <= start) break;
    int16_t owner = game.planets[k].owner;
    // The low byte is stored first, so an owner of 259 (0x0103) cut after one byte counts for race
    // 3.
    if (length == start + 1) owner = static_cast<int16_t>(owner & 0xFF);
    if (owner == race) ++count;
  }
  return count;
}

}  // namespace talmira::test
