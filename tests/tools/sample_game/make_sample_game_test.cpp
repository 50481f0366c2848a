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

#include "support/program_run.h"
#include "support/stored_bytes.h"
#include "support/temp_dir.h"

namespace talmira::test {
namespace {

namespace fs = std::filesystem;

constexpr int raceCount = 11;
constexpr int planetCount = 500;

const std::map<std::string, std::uintmax_t> hostFileSizes = {{"gen.hst", 157},
                                                             {"nextturn.hst", 21},
                                                             {"pdata.hst", 42502},
                                                             {"race.nm", 682},
                                                             {"xyplan.dat", 3000}};

RunResult runMaker(const std::vector<std::string>& args) {
  return runProgram({{MAKE_SAMPLE_GAME_BINARY, args}});
}

RunResult makeGame(const std::string& dir) { return runMaker({dir}); }

struct SampleGame {
  SampleGame() {
    const RunResult result = makeGame(dir);
    exitStatus = result.exitStatus;
    out = result.out;
  }

  std::string file(const char* name) const { return readFileBytes(dir + "/" + name); }

  TempDir scratch;
  std::string dir = scratch.at("new/game");
  int exitStatus = -1;
  std::string out;
};

std::uint64_t fingerprint(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  }
  return hash;
}

TEST(MakeSampleGame, CreatesTheDirectoryWithTheFiveHostFilesAndNothingElse) {
  const SampleGame game;
  ASSERT_EQ(game.exitStatus, 0);
  std::map<std::string, std::uintmax_t> sizes;
  for (const fs::directory_entry& entry : fs::directory_iterator(game.dir)) {
    sizes[entry.path().filename().string()] = entry.file_size();
  }
  EXPECT_EQ(sizes, hostFileSizes);
}

// The fingerprints catch a generator whose bytes depend on the compiler or the machine.
TEST(MakeSampleGame, WritesTheSameBytesOnEveryRun) {
  const SampleGame first;
  const SampleGame second;
  ASSERT_EQ(first.exitStatus, 0);
  ASSERT_EQ(second.exitStatus, 0);
  const std::map<std::string, std::uint64_t> expected = {{"gen.hst", 0x1833C5608A452CE6u},
                                                         {"nextturn.hst", 0xA2E7FB10F77F8DBCu},
                                                         {"pdata.hst", 0x4DFFE43D47A04360u},
                                                         {"race.nm", 0x8F629FBB1DEAB79Eu},
                                                         {"xyplan.dat", 0x8368D9D85EC43868u}};
  for (const auto& [name, print] : expected) {
    SCOPED_TRACE(name);
    const std::string bytes = first.file(name.c_str());
    EXPECT_EQ(bytes, second.file(name.c_str()));
    EXPECT_EQ(fingerprint(bytes), print) << std::hex << fingerprint(bytes);
  }
}

TEST(MakeSampleGame, ShortRaceNamesAreBlankPaddedAndEncodable) {
  const SampleGame game;
  const std::string races = game.file("race.nm");
  int namesWithHighBytes = 0;
  for (std::size_t race = 1; race <= raceCount; ++race) {
    const std::size_t start = 331 + 20 * (race - 1);
    const std::string name = races.substr(start - 1, 20);
    SCOPED_TRACE(name);
    EXPECT_NE(name.front(), ' ');
    EXPECT_EQ(name.back(), ' ');
    bool highByte = false;
    for (const char c : name) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_GE(b, 32);
      EXPECT_LT(b, 243);
      highByte = highByte || b > 127;
    }
    namesWithHighBytes += highByte ? 1 : 0;
  }
  EXPECT_GE(namesWithHighBytes, 2);
  EXPECT_LE(namesWithHighBytes, 3);
}

TEST(MakeSampleGame, NineRacesTakePartInTurnFortyTwo) {
  const SampleGame game;
  const std::string gen = game.file("gen.hst");
  for (std::size_t race = 1; race <= raceCount; ++race) {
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
    onTheRing += squared >= 488 * 488 && squared <= 512 * 512 ? 1 : 0;
  }
  EXPECT_EQ(owners.size(), static_cast<std::size_t>(raceCount));
  EXPECT_GE(owned, 250);
  EXPECT_LE(owned, 350);
  EXPECT_GE(onTheRing, 20);
}

TEST(MakeSampleGame, PrintsTheFiguresOfTheGameItWrote) {
  const SampleGame game;
  const std::string gen = game.file("gen.hst");
  const std::string planets = game.file("pdata.hst");
  std::array<int, raceCount + 1> planetsOfOwner{};
  for (std::size_t planet = 1; planet <= planetCount; ++planet) {
    ++planetsOfOwner.at(static_cast<std::size_t>(wordAt(planets, 3 + 85 * (planet - 1))));
  }
  std::ostringstream expected;
  expected << "sample game written to " << game.dir << "\n"
           << "turn " << wordAt(game.file("nextturn.hst"), 19) << "\n";
  for (std::size_t race = 1; race <= raceCount; ++race) {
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
  makeDirectory(blocker);
  const RunResult result = makeGame(dir);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "talmira-make-sample-game: cannot write " + blocker + "\n");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(MakeSampleGame, FailsWhenTheDirectoryCannotBeMade) {
  const TempDir scratch;
  const std::string blocker = scratch.at("blocker");
  writeFileBytes(blocker, "x");
  const RunResult result = makeGame(blocker + "/game");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("talmira-make-sample-game: cannot create " + blocker + "/game: ", 0),
            0u)
      << result.err;
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(MakeSampleGame, WrongUsageExitsWithTwo) {
  const RunResult result = runMaker({});
  EXPECT_EQ(result.err, "usage: talmira-make-sample-game DIR\n");
  EXPECT_EQ(result.exitStatus, 2);
}

}  // namespace
}  // namespace talmira::test
