#include "support/small_game.h"

#include <utility>

namespace talmira::test {

Game smallGame(int16_t turn) {
  Game game;
  const char* names[11] = {"Ashvari", "Brennic", "Calloway", "Brennic Two", "Durn", "Eld",
                           "Corvane", "Fenn",    "Gorr",     "Hask",        "Ivo"};
  for (int i = 0; i < 11; ++i) game.names[i] = names[i];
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

std::string smallGameRows(int turn) {
  const std::string t = std::to_string(turn);
  return t + ",1,7,Corvane,9.0,3\r\n" + t + ",2,4,Brennic Two,6.0,2\r\n" + t +
         ",3,1,Ashvari,3.0,1\r\n";
}

}  // namespace talmira::test
