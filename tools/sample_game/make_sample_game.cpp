// talmira-make-sample-game DIR
//
// Writes an invented sample game into DIR (created when missing): the five host files race.nm,
// gen.hst, nextturn.hst, pdata.hst and xyplan.dat, and nothing else. The content comes from a
// fixed-seed splitmix64 generator and integer arithmetic only, so every machine and compiler
// writes the same bytes. Words are 16-bit little-endian two's complement.
//
// On success it prints the game's key figures: the turn, then one line per race with whether it
// takes part and how many planets it owns, then the number of owned planets. Exit status: 0 on
// success, 1 when DIR or a file cannot be written, 2 for wrong usage.

#include "hostdata/host_readers.h"
#include "scoring/standings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace talmira::tools {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

constexpr int turnNumber = 42;
constexpr std::size_t longNameSize = 30;
constexpr std::size_t shortNameSize = 20;
constexpr std::size_t adjectiveSize = 12;
constexpr std::size_t planetRecordSize = 85;
constexpr std::size_t genFileSize = 157;
constexpr std::string_view hostTimestamp = "12-22-202613:45:10";

struct RaceName {
  std::string_view longName;
  std::string_view shortName;
  std::string_view adjective;
};

// Three short names carry code page 437 letters (0x82 e acute, 0x81 u umlaut, 0xA4 n tilde), as
// names typed on the host's console do; the scoring copies them byte for byte.
constexpr std::array<RaceName, raceCount> raceNames = {{
    {"The Solar Concord of Veyra", "Veyran Concord", "Veyran"},
    {"The Drifting Houses of Ossk", "Ossk Houses", "Osskan"},
    {"The Crystal Choir of Lum\x82", "Lum\x82 Choir",
     "Lum\x82"
     "an"},
    {"The Iron Tide of Karth", "Karth Tide", "Karthic"},
    {"The M\x81ren Hegemony", "M\x81ren Hegemony", "M\x81reni"},
    {"The Pale Orchard Collective", "Pale Orchard", "Orchardine"},
    {"The Sevenfold Zanth Syndics", "Zanth Syndics", "Zanthi"},
    {"The Grommel Burrow Clans", "Grommel Clans", "Grommel"},
    {"The Ember Wardens of Quill", "Quill Wardens", "Quillan"},
    {"The Starless Ma\xA4"
     "ara League",
     "Ma\xA4"
     "ara League",
     "Ma\xA4"
     "aran"},
    {"The Hollow Lantern Fleet", "Lantern Fleet", "Lanternine"},
}};

constexpr bool raceNamesFit() {
  for (const RaceName& race : raceNames) {
    if (race.longName.size() > longNameSize || race.shortName.size() > shortNameSize ||
        race.adjective.size() > adjectiveSize) {
      return false;
    }
  }
  return true;
}
static_assert(raceNamesFit(), "a race name is longer than its field");

// Races 4 and 9 sit this game out; they still own planets from earlier turns.
constexpr std::array<bool, raceCount> takesPart = {true, true, true,  false, true, true,
                                                   true, true, false, true,  true};

// Relative chance of each race to own a planet, so the standings come out uneven.
constexpr std::array<std::uint32_t, raceCount> ownerWeights = {9, 6, 8, 5, 10, 4, 7, 3, 6, 8, 5};

// Out of 100: planets nobody owns, and planets placed on the scoring ring.
constexpr std::uint32_t unownedPercent = 38;
constexpr std::uint32_t ringPercent = 15;

struct Prng {
  std::uint64_t state;
};

std::uint64_t nextRandom(Prng& prng) {
  prng.state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = prng.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A value from 0 to bound - 1.
std::int32_t randomBelow(Prng& prng, std::uint32_t bound) {
  return static_cast<std::int32_t>(nextRandom(prng) % bound);
}

void appendWord(Bytes& bytes, std::int32_t value) {
  const auto word = static_cast<std::uint16_t>(value);
  bytes.push_back(static_cast<unsigned char>(word & 0xFFu));
  bytes.push_back(static_cast<unsigned char>(word >> 8));
}

void appendText(Bytes& bytes, std::string_view text, std::size_t width) {
  for (const char c : text) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  bytes.insert(bytes.end(), width - text.size(), static_cast<unsigned char>(' '));
}

Bytes makeRaceFile() {
  Bytes bytes;
  for (const RaceName& race : raceNames) {
    appendText(bytes, race.longName, longNameSize);
  }
  for (const RaceName& race : raceNames) {
    appendText(bytes, race.shortName, shortNameSize);
  }
  for (const RaceName& race : raceNames) {
    appendText(bytes, race.adjective, adjectiveSize);
  }
  return bytes;
}

Bytes makeGenFile(Prng& prng) {
  Bytes bytes;
  appendText(bytes, hostTimestamp, hostTimestamp.size());
  for (int i = 0; i < 14; ++i) {
    appendWord(bytes, randomBelow(prng, 1000));
  }
  for (const bool active : takesPart) {
    appendWord(bytes, active ? 1 : 0);
  }
  while (bytes.size() < genFileSize) {
    bytes.push_back(static_cast<unsigned char>(randomBelow(prng, 256)));
  }
  return bytes;
}

Bytes makeNextTurnFile() {
  Bytes bytes;
  appendText(bytes, hostTimestamp, hostTimestamp.size());
  appendWord(bytes, turnNumber);
  bytes.push_back(0);
  return bytes;
}

std::int32_t pickOwner(Prng& prng) {
  if (static_cast<std::uint32_t>(randomBelow(prng, 100)) < unownedPercent) {
    return 0;
  }
  std::uint32_t totalWeight = 0;
  for (const std::uint32_t weight : ownerWeights) {
    totalWeight += weight;
  }
  auto ticket = static_cast<std::uint32_t>(randomBelow(prng, totalWeight));
  std::int32_t race = 1;
  for (const std::uint32_t weight : ownerWeights) {
    if (ticket < weight) {
      break;
    }
    ticket -= weight;
    ++race;
  }
  return race;
}

// Owner, planet number, a three-letter code, then 39 words of stock and population figures.
void appendPlanetRecord(Bytes& bytes, Prng& prng, std::int32_t planet, std::int32_t owner) {
  const std::size_t start = bytes.size();
  appendWord(bytes, owner);
  appendWord(bytes, planet);
  for (int i = 0; i < 3; ++i) {
    bytes.push_back(static_cast<unsigned char>('a' + randomBelow(prng, 26)));
  }
  while (bytes.size() - start < planetRecordSize) {
    appendWord(bytes, randomBelow(prng, 5000));
  }
}

std::int32_t integerSquareRoot(std::int32_t n) {
  std::int32_t root = 0;
  while ((root + 1) * (root + 1) <= n) {
    ++root;
  }
  return root;
}

// Most planets lie anywhere from 1000 to 3000; some lie within 10 of the ring of radius 500
// around (2000, 2000), where a planet scores best.
void appendCoordinates(Bytes& bytes, Prng& prng) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (static_cast<std::uint32_t>(randomBelow(prng, 100)) < ringPercent) {
    const std::int32_t dx = randomBelow(prng, 1001) - 500;
    const std::int32_t height = integerSquareRoot(500 * 500 - dx * dx);
    const bool below = randomBelow(prng, 2) == 0;
    const std::int32_t jitter = randomBelow(prng, 21) - 10;
    x = 2000 + dx;
    y = 2000 + (below ? -height : height) + jitter;
  } else {
    x = 1000 + randomBelow(prng, 2001);
    y = 1000 + randomBelow(prng, 2001);
  }
  appendWord(bytes, x);
  appendWord(bytes, y);
  appendWord(bytes, 0);
}

bool writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "talmira-make-sample-game: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

void printFigures(const fs::path& dir, const std::array<int, raceCount + 1>& planetsOfOwner) {
  std::cout << "sample game written to " << dir.string() << "\n";
  std::cout << "turn " << turnNumber << "\n";
  for (int race = 1; race <= raceCount; ++race) {
    const auto row = static_cast<std::size_t>(race);
    std::cout << "race " << std::setw(2) << race << ": "
              << (takesPart[row - 1] ? "takes part,         " : "does not take part, ")
              << std::setw(3) << planetsOfOwner[row] << " planets\n";
  }
  std::cout << "owned planets: " << planetCount - planetsOfOwner[0] << " of " << planetCount
            << "\n";
}

int makeSampleGame(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: talmira-make-sample-game DIR\n";
    return 2;
  }
  const fs::path dir = argv[1];
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    std::cerr << "talmira-make-sample-game: cannot create " << dir.string() << ": "
              << error.message() << "\n";
    return 1;
  }

  Prng prng{0x7A1C3E5B2D4F6081u};
  const Bytes raceFile = makeRaceFile();
  const Bytes genFile = makeGenFile(prng);
  const Bytes nextTurnFile = makeNextTurnFile();

  Bytes planetFile;
  Bytes coordinateFile;
  std::array<int, raceCount + 1> planetsOfOwner{};
  appendWord(planetFile, planetCount);
  for (std::int32_t planet = 1; planet <= planetCount; ++planet) {
    const std::int32_t owner = pickOwner(prng);
    ++planetsOfOwner[static_cast<std::size_t>(owner)];
    appendPlanetRecord(planetFile, prng, planet, owner);
    appendCoordinates(coordinateFile, prng);
  }

  const bool written =
      writeFile(dir / "race.nm", raceFile) && writeFile(dir / "gen.hst", genFile) &&
      writeFile(dir / "nextturn.hst", nextTurnFile) && writeFile(dir / "pdata.hst", planetFile) &&
      writeFile(dir / "xyplan.dat", coordinateFile);
  if (!written) {
    return 1;
  }
  printFigures(dir, planetsOfOwner);
  return 0;
}

}  // namespace
}  // namespace talmira::tools

int main(int argc, char** argv) { return talmira::tools::makeSampleGame(argc, argv); }
