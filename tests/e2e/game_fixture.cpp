/*
 * Builds the sample game and expected console text, and runs the built binary, for the end-to-end
 * tests.
 */
#include "game_fixture.h"

namespace talmira::test {

bool endsWith(const std::string& text, const std::string& tail) {
  // The size check comes first because the unsigned subtraction would wrap for a tail longer than
  // the text.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

Game threeRaceGame() {
  Game game;
  // Slots count from 0, so race 4 sits at index 3.
  game.names[0] = "Ashvari";
  game.names[3] = "Brennic";
  game.names[6] = "Corvane";
  game.active[0] = game.active[3] = game.active[6] = 1;
  game.turn = 3;
  // Owner, x, y: race 1's planet lies 500 from the centre at 2000, 2000.
  game.planets = {{1, 2500, 2000}, {4, 2000, 2000}, {7, 0, 0}};
  return game;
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
  // The directory goes in unchanged, so callers upper-case it and add the backslash first.
  return "\r\nTalmira score\r\n  Processing data in " + directoryText + "\r\n\r\n";
}

}  // namespace talmira::test
