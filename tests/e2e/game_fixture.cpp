#include "game_fixture.h"

namespace talmira::test {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

Game threeRaceGame() {
  Game game;
  game.names[0] = "Ashvari";
  game.names[3] = "Brennic";
  game.names[6] = "Corvane";
  game.active[0] = game.active[3] = game.active[6] = 1;
  game.turn = 3;
  game.planets = {{1, 2500, 2000}, {4, 2000, 2000}, {7, 0, 0}};
  return game;
}

void writeGame(const std::string& directory, const Game& game) {
  std::string races(330, '#');
  for (const std::string& name : game.names) races += (name + std::string(20, ' ')).substr(0, 20);
  races += std::string(132, '~');
  writeFileBytes(directory + "/race.nm", races);

  std::string general(46, '\x11');
  for (int16_t active : game.active) general += word(active);
  general += std::string(89, '\x22');
  writeFileBytes(directory + "/gen.hst", general);

  writeFileBytes(directory + "/nextturn.hst", std::string(18, '\x33') + word(game.turn) + "\x44");

  std::string planets = word(500);
  std::string coordinates;
  for (size_t k = 0; k < 500; ++k) {
    Planet planet = k < game.planets.size() ? game.planets[k] : Planet{0, 2500, 2000};
    planets += word(planet.owner) + std::string(83, static_cast<char>('A' + k % 26));
    coordinates += word(planet.x) + word(planet.y) + word(static_cast<int32_t>(k));
  }
  writeFileBytes(directory + "/pdata.hst", planets + "tail");
  writeFileBytes(directory + "/xyplan.dat", coordinates + "tail");
}

RunResult runTalmira(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                     const std::vector<EnvChange>& environment) {
  RunRequest request;
  request.command.program = TALMIRA_BINARY;
  request.command.arguments = arguments;
  request.command.workingDirectory = workingDirectory;
  request.command.environment = environment;
  return runProgram(request);
}

std::string titleBlock(const std::string& directoryText) {
  return "\r\nTalmira score\r\n  Processing data in " + directoryText + "\r\n\r\n";
}

}  // namespace talmira::test
