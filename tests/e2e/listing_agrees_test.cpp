// talmira-messages DIR lists the very files that talmira DIR appends to,
// however DIR is spelled: a turn script compares the count it shows before
// and after a run.
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace talmira::test {
namespace {

std::string countLine(const RunResult& listing) {
  return listing.out.substr(0, listing.out.find('\n'));
}

TEST(ListingAgrees, WithTheRunWhateverTheDirectorysSpelling) {
  TempDir dir;
  makeDirectory(dir.at("Case"));
  makeDirectory(dir.at("elsewhere"));
  makeDirectory(dir.at("elsewhere/deeper"));
  std::filesystem::create_directory_symlink(dir.at("elsewhere/deeper"), dir.at("link"));
  Game game;
  game.names[0] = "Ashvari";
  game.names[3] = "Brennic";
  game.active[0] = game.active[3] = 1;
  game.turn = 5;
  const struct {
    const char* onDisk;
    std::string argument;
  } cases[] = {
      {"Case/Game", dir.at("case/GAME")},
      {"plain", dir.at("plain") + "\\"},
      {"game", dir.at("link/../game")},
      {"Mixed", dir.path + "\\MIXED"},
  };
  for (const auto& c : cases) {
    makeDirectory(dir.at(c.onDisk));
    writeGame(dir.at(c.onDisk), game);
    for (int turn = 1; turn <= 2; ++turn) {
      ASSERT_EQ(runTalmira({c.argument}).exitStatus, 0) << c.argument;
      RunResult listing = runProgram({{TALMIRA_MESSAGES_TOOL, {c.argument}, "", {}}});
      EXPECT_EQ(listing.exitStatus, 0) << c.argument << "\n" << listing.err;
      EXPECT_EQ(countLine(listing), "index messpnt.ext: " + std::to_string(2 + 16 * turn) +
                                        " bytes, count " + std::to_string(2 * turn))
          << c.argument;
    }
  }
}

}  // namespace
}  // namespace talmira::test
