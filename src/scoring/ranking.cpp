/*
 * Sorts the rows in place by insertion, swapping whole rows so names stay with their scores.
 */
#include "scoring/ranking.h"

#include <utility>

namespace talmira {

void rankStandings(Standings& standings) {
  for (int i = 2; i <= raceCount; ++i) {
    for (int j = i; j >= 2 && standings.rows[j - 1].score < standings.rows[j].score; --j) {
      std::swap(standings.rows[j - 1], standings.rows[j]);
    }
  }
}

}  // namespace talmira
