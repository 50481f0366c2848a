#include "history/standings_story.h"

#include <algorithm>
#include <cstddef>

namespace talmira::tools {

namespace {

// One recorded turn's rows, as an index range of the sorted history.
struct TurnRows {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<TurnRows> turnRowsOf(const std::vector<StandingsRow>& history) {
  std::vector<TurnRows> turns;
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (turns.empty() || history[i].turn != history[i - 1].turn) turns.push_back({i, i});
    turns.back().end = i + 1;
  }
  return turns;
}

bool takesPart(const std::vector<StandingsRow>& history, TurnRows turn, std::int32_t race) {
  for (std::size_t i = turn.begin; i < turn.end; ++i) {
    if (history[i].race == race) return true;
  }
  return false;
}

// 1 and the number of the turn's races with a higher score, counting only those that take part
// in `among` too when it is given.
std::int32_t placeOf(const std::vector<StandingsRow>& history, TurnRows turn, std::int16_t score,
                     const TurnRows* among) {
  std::int32_t place = 1;
  for (std::size_t i = turn.begin; i < turn.end; ++i) {
    if (history[i].score > score &&
        (among == nullptr || takesPart(history, *among, history[i].race))) {
      ++place;
    }
  }
  return place;
}

bool sharesScore(const std::vector<StandingsRow>& history, TurnRows turn, std::size_t row) {
  for (std::size_t i = turn.begin; i < turn.end; ++i) {
    if (i != row && history[i].score == history[row].score) return true;
  }
  return false;
}

// A race's last standing before the turn: its row and the index of its turn.
struct LastStanding {
  const StandingsRow* row = nullptr;
  std::size_t turnIndex = 0;
};

}  // namespace

TurnStory turnStory(const std::vector<StandingsRow>& history, std::int16_t turn,
                    std::int32_t windowTurns) {
  const std::vector<TurnRows> turns = turnRowsOf(history);
  // The turns before this one, and this one's rows, empty where the history does not hold it.
  const auto at = std::find_if(turns.begin(), turns.end(),
                               [&](TurnRows rows) { return history[rows.begin].turn >= turn; });
  const auto before = static_cast<std::size_t>(at - turns.begin());
  const TurnRows current = at != turns.end() && history[at->begin].turn == turn ? *at : TurnRows{};
  // The window counts this turn, held or not, and the turns before it.
  const std::size_t windowStart = windowTurns <= 0 || static_cast<std::size_t>(windowTurns) > before
                                      ? 0
                                      : before - static_cast<std::size_t>(windowTurns - 1);

  // Each race's last standing before the turn, found from the turn before back to the first.
  std::vector<LastStanding> last;
  for (std::size_t t = before; t-- > 0;) {
    for (std::size_t i = turns[t].begin; i < turns[t].end; ++i) {
      const bool seen = std::any_of(last.begin(), last.end(), [&](const LastStanding& s) {
        return s.row->race == history[i].race;
      });
      if (!seen) last.push_back({&history[i], t});
    }
  }

  TurnStory story;
  for (std::size_t i = current.begin; i < current.end; ++i) {
    const StandingsRow& row = history[i];
    RankedRace ranked{&row,
                      placeOf(history, current, row.score, nullptr),
                      sharesScore(history, current, i),
                      RaceStatus::joined,
                      0,
                      0};
    const auto found = std::find_if(last.begin(), last.end(),
                                    [&](const LastStanding& s) { return s.row->race == row.race; });
    if (found != last.end()) {
      const TurnRows then = turns[found->turnIndex];
      ranked.status = found->turnIndex + 1 == before ? RaceStatus::continuing : RaceStatus::back;
      ranked.scoreChange = std::int32_t{row.score} - found->row->score;
      ranked.placeChange = placeOf(history, then, found->row->score, &current) -
                           placeOf(history, current, row.score, &then);
    }
    story.ranked.push_back(ranked);
  }

  for (const LastStanding& s : last) {
    if (s.turnIndex < windowStart || takesPart(history, current, s.row->race)) continue;
    const std::int16_t since =
        s.turnIndex + 1 < before ? history[turns[s.turnIndex + 1].begin].turn : turn;
    story.satOut.push_back(
        {s.row, placeOf(history, turns[s.turnIndex], s.row->score, nullptr), since});
  }
  std::sort(story.satOut.begin(), story.satOut.end(), [](const SatOutRace& a, const SatOutRace& b) {
    return a.last->turn != b.last->turn ? a.last->turn > b.last->turn : a.last->rank < b.last->rank;
  });
  return story;
}

std::vector<TurnPlace> historyPlaces(const std::vector<StandingsRow>& history, std::size_t first) {
  std::vector<TurnPlace> places;
  places.reserve(history.size() - first);
  // placeOf and sharesScore at once, in one pass over the turn's rows for each row.
  for (TurnRows turn{first, first}; turn.begin < history.size(); turn.begin = turn.end) {
    turn.end = turn.begin + 1;
    while (turn.end < history.size() && history[turn.end].turn == history[turn.begin].turn) {
      ++turn.end;
    }
    for (std::size_t i = turn.begin; i < turn.end; ++i) {
      TurnPlace place{1, false};
      for (std::size_t j = turn.begin; j < turn.end; ++j) {
        if (history[j].score > history[i].score) {
          ++place.place;
        } else if (j != i && history[j].score == history[i].score) {
          place.shared = true;
        }
      }
      places.push_back(place);
    }
  }
  return places;
}

const char* statusName(RaceStatus status) {
  switch (status) {
    case RaceStatus::joined: return "new";
    case RaceStatus::back: return "back";
    case RaceStatus::continuing: return "continuing";
  }
  return "new";
}

}  // namespace talmira::tools
