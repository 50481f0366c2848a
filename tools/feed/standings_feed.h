// The standings feed: an Atom document (RFC 4287) that tells a player's feed reader of each new
// turn. Its entries are the last 20 turns of the history, by turn number, that have a recorded
// time and a game, newest first; each one holds the turn's standings as text and as a small HTML
// table, and an id made from its game and turn, so that a reader sees a turn once however many
// times the feed is written (name_uuid.h: the game's, and "GAME/turn/N" for turn N). A history
// without such a turn gives a feed without entries whose `updated` is 1970-01-01T00:00:00Z, so that
// the feed stays a function of the history alone.
#pragma once

#include "history/standings_row.h"

#include <cstddef>
#include <string>
#include <vector>

namespace talmira::tools {

// The most turns a feed holds.
constexpr std::size_t feedTurns = 20;

struct FeedOptions {
  std::string title;     // the page's title, UTF-8: the feed's title and author
  std::string game;      // the game ("map-" and 16 hex digits) that the feed's id is made from
  std::string pageHref;  // relative, percent-encoded address of the page; "" links none
};

// The feed's bytes, from the history (sorted by turn, then rank) and the options alone.
std::string standingsFeed(const std::vector<StandingsRow>& history, const FeedOptions& options);

}  // namespace talmira::tools
