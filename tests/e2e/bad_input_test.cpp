// Odd host data and data directories, on every system: each gives its
// failure and exit status 1, or runs correctly; never a crash, a hang or a
// silently wrong file.
#include "game_fixture.h"
#include "publish_expectations.h"
#include "support/host_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace talmira::test {
namespace {

// Every byte a name can hold goes to the log and the messages unchanged.
TEST(HostileInput, NamesWithEveryByteValue) {
  // Eleven names of 20 bytes hold 220 values, so the first pass covers 0 to 219 and the second 220
  // to 242 before it starts again at 0.
  for (int first : {0, 220}) {
    TempDir dir;
    Game game;
    for (int i = 0; i < 11; ++i) {
      // A race whose active word is zero gets no report line, and its name would then be missing
      // from the log.
      game.active[i] = 1;
      for (int b = 0; b < 20; ++b) game.names[i] += static_cast<char>((first + 20 * i + b) % 243);
    }
    writeGame(dir.path, game);
    RunResult result = runTalmira({dir.path});
    ASSERT_EQ(result.exitStatus, 0) << lastReport(result);
    std::string log = readFileBytes(dir.at("talmira.log"));
    std::string texts = readFileBytes(dir.at("mess.ext"));
    for (const std::string& name : game.names) {
      // After the name come the separating blank and the six characters of a zero score, "   0.0".
      EXPECT_NE(log.find(name + "    0.0\r\n"), std::string::npos);
      EXPECT_NE(texts.find(encoded(name)), std::string::npos);
    }
  }
}

// The bytes from 243 up are the ones left out of the names above. The log can hold them, but
// encoding the report for the messages fails on them.
TEST(HostileInput, NameBytesThatCannotBeEncoded) {
  for (int byte = 243; byte <= 255; ++byte) {
    TempDir dir;
    Game game = threeRaceGame();
    game.names[3] = "Bre" + std::string(1, static_cast<char>(byte)) + "nic";
    writeGame(dir.path, game);
    RunResult result = runTalmira({dir.path});
    EXPECT_EQ(lastReport(result), "Illegal function call in module TALMIRA  at address 0007:0001");
    EXPECT_EQ(result.exitStatus, 1);
    // Encoding is step 7:1 and appending to the message files is step 7:2, so a failure in the
    // first leaves neither file behind.
    EXPECT_FALSE(fileExists(dir.at("messpnt.ext")));
    EXPECT_FALSE(fileExists(dir.at("mess.ext")));
  }
}

// Only the bytes read count, however large the files are.
TEST(HostileInput, HugeFilesActLikeTheirReadRanges) {
  TempDir plain, huge;
  Game game = threeRaceGame();
  writeGame(plain.path, game);
  writeGame(huge.path, game);
  for (const char* name : hostFiles) {
    std::string bytes = readFileBytes(huge.at(name));
    // The filler goes after the real bytes, so every offset inside them keeps its value. Every
    // 97th byte varies, the index being cut to 8 bits: 0, 97, 194, then 291 as 35.
    std::string filler(3 << 20, '\x7f');
    for (size_t i = 0; i < filler.size(); i += 97) filler[i] = static_cast<char>(i);
    writeFileBytes(huge.at(name), bytes + filler);
  }
  // Both runs get no argument and work in their current directory. The title block prints the
  // directory, so two different paths as arguments could make the outputs differ.
  RunResult small = runTalmira({}, plain.path);
  RunResult big = runTalmira({}, huge.path);
  EXPECT_EQ(big.exitStatus, 0);
  EXPECT_EQ(big.out, small.out);
  EXPECT_EQ(readFileBytes(huge.at("talmira.log")), readFileBytes(plain.at("talmira.log")));
  EXPECT_EQ(readFileBytes(huge.at("messpnt.ext")), readFileBytes(plain.at("messpnt.ext")));
}

// Links and pipes stand where a file should only on POSIX.
TEST(HostileInput, WhatStandsWhereAFileOrDirectoryShould) {
  struct Case {
    const char* what;
    void (*arrange)(const TempDir& dir);
    const char* report;
  };
  // The address in each report is the phase and call that runPhases had set when the obstacle was
  // met: 0003:0003 is the turn number, 0006:0001 the log. The directories hold nothing else, so
  // these cases also rely on missing host files not stopping the earlier steps.
  const Case cases[] = {
      {"data directory is a file", [](const TempDir& dir) { writeFileBytes(dir.at("game"), "x"); },
       "Path not found in module TALMIRA  at address 0003:0001"},
      {"host file is a directory",
       [](const TempDir& dir) {
         makeDirectory(dir.at("game"));
         makeDirectory(dir.at("game/nextturn.hst"));
       },
       "Path/File access error in module TALMIRA  at address 0003:0003"},
      {"log is a directory",
       [](const TempDir& dir) {
         makeDirectory(dir.at("game"));
         makeDirectory(dir.at("game/talmira.log"));
       },
       "Path/File access error in module TALMIRA  at address 0006:0001"},
      {"message index is a directory",
       [](const TempDir& dir) {
         makeDirectory(dir.at("game"));
         makeDirectory(dir.at("game/messpnt.ext"));
       },
       "Path/File access error in module TALMIRA  at address 0007:0002"},
#ifndef _WIN32
      {"data directory is a symlink loop",
       [](const TempDir& dir) {
         // The link's target is its own path, so resolving it never ends and the system gives up
         // with an error.
         ASSERT_EQ(::symlink(dir.at("game").c_str(), dir.at("game").c_str()), 0);
       },
       "Path not found in module TALMIRA  at address 0003:0001"},
      {"host file is a symlink loop",
       [](const TempDir& dir) {
         makeDirectory(dir.at("game"));
         // A relative target is resolved from the link's own directory, so this link too points at
         // itself.
         ASSERT_EQ(::symlink("gen.hst", dir.at("game/gen.hst").c_str()), 0);
       },
       "Path not found in module TALMIRA  at address 0003:0002"},
      {"host file is a FIFO",
       [](const TempDir& dir) {
         makeDirectory(dir.at("game"));
         // Nothing ever writes to this FIFO, and a plain blocking open for reading would wait for
         // a writer; the timedOut check below catches such a hang.
         ASSERT_EQ(::mkfifo(dir.at("game/xyplan.dat").c_str(), 0644), 0);
       },
       "Device I/O error in module TALMIRA  at address 0004:0001"},
#endif
  };
  for (const Case& c : cases) {
    TempDir dir;
    // An ASSERT that fails inside arrange leaves only that function, so the run below still takes
    // place.
    c.arrange(dir);
    RunResult result = runTalmira({dir.at("game")});
    EXPECT_EQ(lastReport(result), c.report) << c.what;
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    EXPECT_FALSE(result.timedOut) << c.what;
  }
}

}  // namespace
}  // namespace talmira::test
