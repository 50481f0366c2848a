/*
 * Runs the sample game maker as a separate program and checks what can be seen from outside: the
 * files it leaves, its two output streams and its exit status. A fixture makes one game in a
 * scratch folder, and the tests on content read its host files back as raw bytes. Fields are found
 * by byte positions counted from 1, so a record starts at first + size * (number - 1). The failure
 * and usage tests skip the fixture and set up their own folder, because there the run is meant to
 * fail or to write no game.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "support/program_run.h"
#include "support/stored_bytes.h"
#include "support/temp_dir.h"

namespace talmira::test {
namespace {

namespace fs = std::filesystem;

constexpr int raceCount = 11;
constexpr int planetCount = 500;

// Exact sizes in bytes. Two follow from the records read below: pdata.hst is a 2-byte count and
// 500 planets of 85 bytes, 2 + 42500 = 42502, and xyplan.dat is 500 * 6 = 3000.
const std::map<std::string, std::uintmax_t> hostFileSizes = {{"gen.hst", 157},
                                                             {"nextturn.hst", 21},
                                                             {"pdata.hst", 42502},
                                                             {"race.nm", 682},
                                                             {"xyplan.dat", 3000}};

RunResult runMaker(const std::vector<std::string>& args) {
  return runProgram({{MAKE_SAMPLE_GAME_BINARY, args}});
}

RunResult makeGame(const std::string& dir) { return runMaker({dir}); }

// Runs the maker while being constructed and keeps the result without judging it: gtest's ASSERT
// macros return from the function and cannot be used in a constructor, so checking exitStatus is
// left to the test.
struct SampleGame {
  SampleGame() {
    const RunResult result = makeGame(dir);
    exitStatus = result.exitStatus;
    out = result.out;
  }

  // Reads from disk on each call, so a test that loops over records should keep the bytes in a
  // local first.
  std::string file(const char* name) const { return readFileBytes(dir + "/" + name); }

  // Must stay declared before dir, whose initializer uses it; members are initialized in order of
  // declaration.
  TempDir scratch;
  // Two levels that nothing here creates beforehand, so the maker has to make the parent folder as
  // well.
  std::string dir = scratch.at("new/game");
  int exitStatus = -1;
  std::string out;
};

// Keyed by bare file name in a sorted map, so the unspecified order of directory iteration does
// not matter, and a missing or extra entry makes the comparison fail just as a wrong size does.
std::map<std::string, std::uintmax_t> fileSizesIn(const std::string& dir) {
  std::map<std::string, std::uintmax_t> sizes;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    sizes[entry.path().filename().string()] = entry.file_size();
  }
  return sizes;
}

std::string sha256Hex(const std::string& bytes) {
  std::ostringstream hex;
  for (const std::uint8_t byte : tools::sha256(bytes)) {
    // The width lasts for one output only and is set again for each byte. Without the cast the
    // byte would print as a character; with it, 10 becomes "0a".
    hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
  }
  return hex.str();
}

TEST(MakeSampleGame, CreatesTheDirectoryWithTheFiveHostFilesAndNothingElse) {
  const SampleGame game;
  ASSERT_EQ(game.exitStatus, 0);
  EXPECT_EQ(fileSizesIn(game.dir), hostFileSizes);
}

// The digests of the bytes that the maker has always written: the fuzz seeds, the comparison of
// the Windows build, the benchmarks and the package check all start from this game.
TEST(MakeSampleGame, WritesTheSameBytesOnEveryRun) {
  // Two runs into different folders: comparing them shows output that varies from run to run,
  // while the digest shows output that is stable but has changed.
  const SampleGame first;
  const SampleGame second;
  ASSERT_EQ(first.exitStatus, 0);
  ASSERT_EQ(second.exitStatus, 0);
  const std::map<std::string, std::string> expected = {
      {"gen.hst", "e2de17a105e834f10a70ed5150507c93341dda8effef8a2d37e9298334bca697"},
      {"nextturn.hst", "1cb16fb3c71f227641db391cd1dbfb46259ce6bbcf0bcb4f9d5fdd14a90da960"},
      {"pdata.hst", "6605ac0b274251cc45f34f5b3ff4654de6acb313c9ba4d6bee785bbb290ac4ab"},
      {"race.nm", "002c825939869f32f26c3ddd47074ac492cb8e937a721cdf4aacb08deb92290d"},
      {"xyplan.dat", "3e7fe7f237ac2af2f98c89ac1f7b29a85db48cae7c964bc03bf2cfb6fa44d0c7"}};
  for (const auto& [name, digest] : expected) {
    SCOPED_TRACE(name);
    const std::string bytes = first.file(name.c_str());
    EXPECT_EQ(bytes, second.file(name.c_str()));
    EXPECT_EQ(sha256Hex(bytes), digest);
  }
}

TEST(MakeSampleGame, ShortRaceNamesAreBlankPaddedAndEncodable) {
  const SampleGame game;
  const std::string races = game.file("race.nm");
  int namesWithHighBytes = 0;
  for (std::size_t race = 1; race <= raceCount; ++race) {
    // Race 1 starts at byte 331, race 2 at 351 and race 11 at 531. substr counts from 0, hence the
    // 1 taken off below.
    const std::size_t start = 331 + 20 * (race - 1);
    const std::string name = races.substr(start - 1, 20);
    SCOPED_TRACE(name);
    EXPECT_NE(name.front(), ' ');
    // A blank in the last place means that a name fills at most 19 of its 20 bytes.
    EXPECT_EQ(name.back(), ' ');
    bool highByte = false;
    for (const char c : name) {
      // Plain char may be signed, and a byte such as 200 would then compare as -56 and fail the
      // lower limit.
      const auto b = static_cast<unsigned char>(c);
      EXPECT_GE(b, 32);
      EXPECT_LT(b, 243);
      highByte = highByte || b > 127;
    }
    // Counts names, not bytes: a name with two high bytes adds 1.
    namesWithHighBytes += highByte ? 1 : 0;
  }
  EXPECT_GE(namesWithHighBytes, 2);
  EXPECT_LE(namesWithHighBytes, 3);
}

TEST(MakeSampleGame, NineRacesTakePartInTurnFortyTwo) {
  const SampleGame game;
  const std::string gen = game.file("gen.hst");
  for (std::size_t race = 1; race <= raceCount; ++race) {
    // One word for each race from byte 47: race 4 is at 53 and race 9 at 63, the two that must
    // hold 0.
    EXPECT_EQ(wordAt(gen, 47 + 2 * (race - 1)), race == 4 || race == 9 ? 0 : 1) << "race " << race;
  }
  EXPECT_EQ(wordAt(game.file("nextturn.hst"), 19), 42);
}

TEST(MakeSampleGame, PlanetsHavePlausibleOwnersAndPositions) {
  const SampleGame game;
  const std::string planets = game.file("pdata.hst");
  const std::string positions = game.file("xyplan.dat");
  EXPECT_EQ(wordAt(planets, 1), planetCount);
  std::set<int> owners;
  int owned = 0;
  int onTheRing = 0;
  for (std::size_t planet = 1; planet <= planetCount; ++planet) {
    // The owner is the first word of the planet's record, with 0 for no owner: planet 1 is at byte
    // 3, planet 2 at 88.
    const int owner = wordAt(planets, 3 + 85 * (planet - 1));
    const int x = wordAt(positions, 1 + 6 * (planet - 1));
    const int y = wordAt(positions, 3 + 6 * (planet - 1));
    EXPECT_GE(owner, 0);
    EXPECT_LE(owner, raceCount);
    EXPECT_GE(x, 900);
    EXPECT_LE(x, 3100);
    EXPECT_GE(y, 900);
    EXPECT_LE(y, 3100);
    EXPECT_EQ(wordAt(positions, 5 + 6 * (planet - 1)), 0);
    if (owner != 0) {
      owners.insert(owner);
      ++owned;
    }
    // Within 12 of the ring a planet scores the full 3.0 points.
    const int squared = (x - 2000) * (x - 2000) + (y - 2000) * (y - 2000);
    // Compares squared distances from (2000, 2000), which needs no root: the bounds are 238144 and
    // 262144, so a planet at (2300, 2400), with 90000 + 160000 = 250000, counts.
    onTheRing += squared >= 488 * 488 && squared <= 512 * 512 ? 1 : 0;
  }
  // With owners limited to 1 to 11, eleven different values mean that every race holds a planet,
  // races 4 and 9 included.
  EXPECT_EQ(owners.size(), static_cast<std::size_t>(raceCount));
  EXPECT_GE(owned, 250);
  EXPECT_LE(owned, 350);
  EXPECT_GE(onTheRing, 20);
}

TEST(MakeSampleGame, PrintsTheFiguresOfTheGameItWrote) {
  const SampleGame game;
  const std::string gen = game.file("gen.hst");
  const std::string planets = game.file("pdata.hst");
  // Slot 0 counts the planets without an owner, so a race number is its own index. The checked
  // access below throws on an owner outside 0 to 11 instead of writing past the array.
  std::array<int, raceCount + 1> planetsOfOwner{};
  for (std::size_t planet = 1; planet <= planetCount; ++planet) {
    ++planetsOfOwner.at(static_cast<std::size_t>(wordAt(planets, 3 + 85 * (planet - 1))));
  }
  std::ostringstream expected;
  expected << "sample game written to " << game.dir << "\n"
           << "turn " << wordAt(game.file("nextturn.hst"), 19) << "\n";
  for (std::size_t race = 1; race <= raceCount; ++race) {
    // Both phrases are 20 characters wide, which keeps the planet counts in one column.
    expected << "race " << std::setw(2) << race << ": "
             << (wordAt(gen, 47 + 2 * (race - 1)) != 0 ? "takes part,         "
                                                       : "does not take part, ")
             << std::setw(3) << planetsOfOwner.at(race) << " planets\n";
  }
  expected << "owned planets: " << planetCount - planetsOfOwner[0] << " of " << planetCount << "\n";
  EXPECT_EQ(game.out, expected.str());
  EXPECT_EQ(game.exitStatus, 0);
}

TEST(MakeSampleGame, FailsWhenAFileCannotBeWritten) {
  const TempDir scratch;
  const std::string dir = scratch.at("game");
  const std::string blocker = scratch.at("game/race.nm");
  makeDirectory(dir);
  // A folder in the place of race.nm cannot be opened for writing whatever rights the user has,
  // which a read-only file would not ensure. Its parent has to be made first.
  makeDirectory(blocker);
  const RunResult result = makeGame(dir);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "talmira-make-sample-game: cannot write " + blocker + "\n");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(MakeSampleGame, FailsWhenTheDirectoryCannotBeMade) {
  const TempDir scratch;
  const std::string blocker = scratch.at("blocker");
  // A plain file where the path needs a folder makes creating the folder below it fail.
  writeFileBytes(blocker, "x");
  const RunResult result = makeGame(blocker + "/game");
  EXPECT_EQ(result.out, "");
  // rfind from position 0 can match only at the start, so this tests a prefix; the text after the
  // last colon is left open and shown on failure.
  EXPECT_EQ(result.err.rfind("talmira-make-sample-game: cannot create " + blocker + "/game: ", 0),
            0u)
      << result.err;
  EXPECT_EQ(result.exitStatus, 1);
}

// The answers to --help and --version, and the words of wrong usage, run in an empty folder:
// whatever the arguments ask, nothing is written there, above all no game into a folder named
// like an option.
TEST(MakeSampleGame, AnswersHelpAndVersionAndRefusesWrongUsage) {
  // An empty wrong marks a case that must succeed: it selects exit status 0 and an empty standard
  // error, otherwise 2 and the message.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string wrong;  // the first line on standard error, then the usage line
  };
  const std::string usage =
      "Usage: talmira-make-sample-game [--turns N] DIR\n"
      "Writes an invented game of 11 races into DIR (created when missing): the\n"
      "host files race.nm, gen.hst, nextturn.hst, pdata.hst and xyplan.dat of\n"
      "turn 42, the same bytes on every machine.\n"
      "  --turns N   a season of N turns (8 to 999) of one game in its place: the\n"
      "              folders DIR/turn-001 to DIR/turn-N, each the host files of its\n"
      "              turn, on one map; every turn planets change hands, race 6 sits\n"
      "              out turns 3 and 4, and two races share the lead on turn 6\n"
      "Exit status: 0 when it is written, 1 when DIR or a file cannot be written,\n"
      "2 for wrong usage. A folder named like an option is given as ./-name.\n";
  const std::string range = "--turns takes a number of turns from 8 to 999, not ";
  // "--turns 8" alone shows that the 8 is taken as the value and not as the directory, and "--help
  // game" that --help is refused beside another argument. The turn counts lie just outside the
  // range (7 and 1000), or are negative, have trailing text, are empty or exceed 32 bits. In the
  // last case the escape character must come back as the visible text \x1B, so that the message
  // cannot steer a terminal.
  const Case cases[] = {
      {{"--help"}, usage, ""},
      {{"--version"}, "talmira-make-sample-game " TALMIRA_VERSION "\n", ""},
      {{}, "", "no directory given"},
      {{"--turns", "8"}, "", "no directory given"},
      {{"game", "other"}, "", "more than one directory given"},
      {{"-h"}, "", "unknown option -h"},
      {{"--HELP"}, "", "unknown option --HELP"},
      {{"--help", "game"}, "", "unknown option --help"},
      {{"game", "--turn", "8"}, "", "unknown option --turn"},
      {{"game", "--turns"}, "", "--turns needs a value"},
      {{"--turns", "7", "game"}, "", range + "7"},
      {{"--turns", "1000", "game"}, "", range + "1000"},
      {{"--turns", "-8", "game"}, "", range + "-8"},
      {{"--turns", "8x", "game"}, "", range + "8x"},
      {{"--turns", "", "game"}, "", range},
      {{"--turns", "99999999999", "game"}, "", range + "99999999999"},
      {{"--turns", "\x1b[2J", "game"}, "", range + "\\x1B[2J"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets keep an empty argument visible: " [--turns] [] [game]".
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    SCOPED_TRACE(shown);
    // A new folder for each case, so that the check for emptiness below speaks of this run alone,
    // even where "game" is a relative path.
    const TempDir scratch;
    const RunResult result = runProgram({{MAKE_SAMPLE_GAME_BINARY, c.args, scratch.path}});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.wrong.empty() ? ""
                                          : "talmira-make-sample-game: " + c.wrong +
                                                "\nusage: talmira-make-sample-game [--turns N] "
                                                "DIR (--help for more)\n");
    EXPECT_EQ(result.exitStatus, c.wrong.empty() ? 0 : 2);
    EXPECT_TRUE(fs::is_empty(scratch.path));
  }
}

// A folder whose name starts with "-" is reached through a path that does not.
TEST(MakeSampleGame, WritesIntoAFolderNamedLikeAnOptionGivenAsAPath) {
  const TempDir scratch;
  // The bare --help is answered with the usage text in the test above; with "./" in front the same
  // name has to be taken as a directory, relative to the scratch folder.
  const RunResult result = runProgram({{MAKE_SAMPLE_GAME_BINARY, {"./--help"}, scratch.path}});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(fileSizesIn(scratch.at("--help")), hostFileSizes);
}

}  // namespace
}  // namespace talmira::test
