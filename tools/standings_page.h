// The standings page: one self-contained HTML file of the current standings and their history,
// for players to open from a web server or a mail. It runs no script and loads nothing: its one
// style element is allowed by its hash in the page's own Content-Security-Policy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
// One row of the history: a race's standing in one turn, as the history file holds it.
struct StandingsRow {
  int16_t turn = 0;
  int32_t rank = 0;   // the place in the report's order, 1 first
  int32_t race = 0;   // the race's slot, 1 to 11
  std::string name;   // UTF-8, decoded from code page 437 as the history holds it
  int16_t score = 0;  // tenths, as talmira computes it
  int32_t planets = 0;
};
struct PageOptions {
  std::string title;         // UTF-8
  int32_t chartTurns = 100;  // the charts' last N turns that the history holds; 0: all
};
// The page's bytes, from the history (sorted by turn, then rank) and the options alone: no
// clock, no locale, the same on every system. Its current standings are the history's last turn.
std::string standingsPage(const std::vector<StandingsRow>& history, const PageOptions& options);
