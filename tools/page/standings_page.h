// The standings page: one self-contained HTML file of the current standings and their history,
// for players to open from a web server or a mail. It runs no script and loads nothing: its one
// style element is allowed by its hash in the page's own Content-Security-Policy.
#pragma once

#include "history/standings_row.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::tools {

struct PageOptions {
  std::string title;         // UTF-8
  int32_t chartTurns = 100;  // the charts' last N turns that the history holds; 0: all
  // Relative, percent-encoded addresses of the history and the feed beside the page; "" where a
  // file is not in the page's folder, or not written, so the page links none.
  std::string historyHref;
  std::string feedHref;
};
// The page's bytes, from the history (sorted by turn, then rank) and the options alone: no
// clock, no locale, the same on every system. Its current standings are the history's last turn.
std::string standingsPage(const std::vector<StandingsRow>& history, const PageOptions& options);

}  // namespace talmira::tools
