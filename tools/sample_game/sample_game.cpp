/*
 * Makes the host files of an invented game as bytes in memory, and reads or changes single fields
 * in them afterwards. makeSampleGame draws all its random figures from one generator with a fixed
 * start, so the order of the draws is part of the result: a draw added or moved changes what is
 * drawn after it. No parsed copy of the game is kept; the getters and setters work out a field's
 * offset and go straight to the bytes, so the offsets must agree with what the make functions
 * append. Races and planets count from 1, owner 0 means nobody, and the callers must keep numbers
 * in range.
 */
#include "sample_game/sample_game.h"

#include "hostdata/host_readers.h"
#include "scoring/standings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talmira::tools {

namespace {

constexpr int sampleTurn = 42;
constexpr std::size_t longNameSize = 30;
constexpr std::size_t shortNameSize = 20;
constexpr std::size_t adjectiveSize = 12;
constexpr std::size_t planetRecordSize = 85;
constexpr std::size_t genFileSize = 157;
// Ten characters of date and eight of time run together without a space; the assertion below holds
// them to the field's size.
constexpr std::string_view sampleTimestamp = "12-22-202613:45:10";
static_assert(sampleTimestamp.size() == hostTimestampSize);

// gen.hst's words of the host's own figures, before the races that take part.
constexpr std::size_t hostFigureWords = 14;

// Where the fields that change from turn to turn lie, as 0-based offsets.
constexpr std::size_t participationOffset = hostTimestampSize + 2 * hostFigureWords;
// The turn follows the timestamp directly in nextturn.hst.
constexpr std::size_t turnOffset = hostTimestampSize;
// The planet records start after the word that holds their count.
constexpr std::size_t firstRecordOffset = 2;
// Three words for each planet: x, y and a zero.
constexpr std::size_t coordinateSize = 6;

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

// Checked at compile time because appendText subtracts the text's length from the field's width
// without a sign: a name too long would ask for a huge number of spaces.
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
constexpr std::array<bool, raceCount> sampleTakesPart = {true, true, true,  false, true, true,
                                                         true, true, false, true,  true};

// Relative chance of each race to own a planet.
constexpr std::array<std::uint32_t, raceCount> ownerWeights = {9, 6, 8, 5, 10, 4, 7, 3, 6, 8, 5};

// Out of 100: planets nobody owns, and planets placed on the scoring ring.
constexpr std::uint32_t unownedPercent = 38;
constexpr std::uint32_t ringPercent = 15;

// The SplitMix64 generator: the state moves on by a fixed step and a copy of it is mixed into the
// result. Unsigned arithmetic wraps by definition, so the sequence is the same on every machine.
std::uint64_t nextRandom(Prng& prng) {
  prng.state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = prng.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Low byte first, whatever the machine's own order: 42 is stored as 2A 00 and -2 as FE FF. Bits
// above the sixteenth are dropped, and both bytes must exist already.
void putWord(Bytes& bytes, std::size_t offset, std::int32_t value) {
  const auto word = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<unsigned char>(word & 0xFFu);
  bytes[offset + 1] = static_cast<unsigned char>(word >> 8);
}

// The inverse of putWord. The cast brings the sign back, so FF FF reads as -1.
std::int16_t wordOf(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void appendWord(Bytes& bytes, std::int32_t value) {
  bytes.resize(bytes.size() + 2);
  putWord(bytes, bytes.size() - 2, value);
}

// Pads with spaces to the fixed width; the text must not be longer than that.
void appendText(Bytes& bytes, std::string_view text, std::size_t width) {
  for (const char c : text) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  bytes.insert(bytes.end(), width - text.size(), static_cast<unsigned char>(' '));
}

// Grouped by kind of name, not by race: all long names, then all short ones, then all adjectives.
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
  appendText(bytes, sampleTimestamp, sampleTimestamp.size());
  for (std::size_t i = 0; i < hostFigureWords; ++i) {
    appendWord(bytes, randomBelow(prng, 1000));
  }
  for (const bool active : sampleTakesPart) {
    appendWord(bytes, active ? 1 : 0);
  }
  // Timestamp, figures and participation words take 18 + 28 + 22 = 68 bytes, so 89 random bytes
  // fill up the rest.
  while (bytes.size() < genFileSize) {
    bytes.push_back(static_cast<unsigned char>(randomBelow(prng, 256)));
  }
  return bytes;
}

Bytes makeNextTurnFile() {
  Bytes bytes;
  appendText(bytes, sampleTimestamp, sampleTimestamp.size());
  appendWord(bytes, sampleTurn);
  bytes.push_back(0);
  return bytes;
}

std::int32_t pickOwner(Prng& prng) {
  // Draws 0 to 37 leave the planet unowned. An owned planet costs a second draw, in pickRace.
  if (static_cast<std::uint32_t>(randomBelow(prng, 100)) < unownedPercent) {
    return 0;
  }
  return pickRace(prng);
}

// Owner, planet number, a three-letter code, then 39 words of stock and population figures.
void appendPlanetRecord(Bytes& bytes, Prng& prng, std::int32_t planet, std::int32_t owner) {
  // The vector already holds the earlier planets, so the record's length is measured from here.
  const std::size_t start = bytes.size();
  appendWord(bytes, owner);
  appendWord(bytes, planet);
  for (int i = 0; i < 3; ++i) {
    bytes.push_back(static_cast<unsigned char>('a' + randomBelow(prng, 26)));
  }
  // The 7 bytes so far leave 78, which are 39 words. As words go in pairs of bytes, the record
  // size must stay odd; otherwise the loop overshoots by one byte and later records no longer lie
  // where ownerOffset looks.
  while (bytes.size() - start < planetRecordSize) {
    appendWord(bytes, randomBelow(prng, 5000));
  }
}

// The root rounded down, by counting up in integers, so no floating-point rounding can differ
// between machines. The caller passes at most 250000, which takes 500 steps.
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
    // Picks x offset first and then the ring's height there: dx = 300 leaves 250000 - 90000 =
    // 160000, so the height is 400 and y is 2400 or 1600, moved by up to 10. Each draw has its own
    // statement, which fixes their order.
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

// The owner is the record's first word: planet 1 has it at offset 2, planet 2 at 87.
std::size_t ownerOffset(std::int32_t planet) {
  return firstRecordOffset + planetRecordSize * static_cast<std::size_t>(planet - 1);
}

std::size_t coordinateOffset(std::int32_t planet) {
  return coordinateSize * static_cast<std::size_t>(planet - 1);
}

// Race 1 has its word at offset 46, race 11 at 66.
std::size_t participationOffsetOf(std::int32_t race) {
  return participationOffset + 2 * static_cast<std::size_t>(race - 1);
}

}  // namespace

// Gives 0 to bound - 1, and takes one step of the generator. The bound must not be 0, as the
// remainder would be undefined.
std::int32_t randomBelow(Prng& prng, std::uint32_t bound) {
  return static_cast<std::int32_t>(nextRandom(prng) % bound);
}

std::int32_t pickRace(Prng& prng) {
  std::uint32_t totalWeight = 0;
  for (const std::uint32_t weight : ownerWeights) {
    totalWeight += weight;
  }
  // The weights add up to 71, so the ticket is 0 to 70. Ticket 20 passes race 1 (20 - 9 = 11) and
  // race 2 (11 - 6 = 5), and stops at race 3, as 5 is below 8. A ticket is less than the total, so
  // the loop stops at a race before the weights run out.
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

SampleGame makeSampleGame() {
  Prng prng{0x7A1C3E5B2D4F6081u};
  SampleGame game;
  game.raceFile = makeRaceFile();
  // Of the three files made here only this one draws numbers, so it must stay ahead of the planets
  // to keep their bytes.
  game.genFile = makeGenFile(prng);
  game.nextTurnFile = makeNextTurnFile();
  appendWord(game.planetFile, planetCount);
  for (std::int32_t planet = 1; planet <= planetCount; ++planet) {
    // The owner is drawn before the record's other figures, as an argument is evaluated before the
    // function's body runs.
    appendPlanetRecord(game.planetFile, prng, planet, pickOwner(prng));
    appendCoordinates(game.coordinateFile, prng);
  }
  return game;
}

std::int32_t turnOf(const SampleGame& game) { return wordOf(game.nextTurnFile, turnOffset); }

void setTurn(SampleGame& game, std::int32_t turn, std::string_view hostTimestamp) {
  // Both files begin with the timestamp and must carry the same one. The text given must have at
  // least hostTimestampSize characters, since its length is not checked.
  for (Bytes* file : {&game.genFile, &game.nextTurnFile}) {
    for (std::size_t i = 0; i < hostTimestampSize; ++i) {
      (*file)[i] = static_cast<unsigned char>(hostTimestamp[i]);
    }
  }
  putWord(game.nextTurnFile, turnOffset, turn);
}

bool takesPart(const SampleGame& game, std::int32_t race) {
  return wordOf(game.genFile, participationOffsetOf(race)) != 0;
}

// Changes the participation word alone; the race keeps its planets.
void setTakesPart(SampleGame& game, std::int32_t race, bool active) {
  putWord(game.genFile, participationOffsetOf(race), active ? 1 : 0);
}

std::int32_t ownerOf(const SampleGame& game, std::int32_t planet) {
  return wordOf(game.planetFile, ownerOffset(planet));
}

// The owner must be 0 to raceCount, because planetsOf uses it as an index unchecked.
void setOwner(SampleGame& game, std::int32_t planet, std::int32_t owner) {
  putWord(game.planetFile, ownerOffset(planet), owner);
}

// Element 0 counts the planets nobody owns, so the elements add up to planetCount.
std::array<std::int32_t, raceCount + 1> planetsOf(const SampleGame& game) {
  std::array<std::int32_t, raceCount + 1> planets{};
  for (std::int32_t planet = 1; planet <= planetCount; ++planet) {
    ++planets[static_cast<std::size_t>(ownerOf(game, planet))];
  }
  return planets;
}

std::int16_t xOf(const SampleGame& game, std::int32_t planet) {
  return wordOf(game.coordinateFile, coordinateOffset(planet));
}

std::int16_t yOf(const SampleGame& game, std::int32_t planet) {
  // y is the second word of the planet's entry, two bytes after x.
  return wordOf(game.coordinateFile, coordinateOffset(planet) + 2);
}

}  // namespace talmira::tools
