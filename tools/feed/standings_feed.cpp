#include "feed/standings_feed.h"

#include "common/name_list.h"
#include "common/utf8_text.h"
#include "feed/name_uuid.h"
#include "history/standings_story.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace talmira::tools {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The characters that xmlText writes as references.
bool needsReference(char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; }

// The text as XML's character data and quoted attributes hold it: &, <, >, " and ' as
// references, and every character that XML 1.0 does not allow or that a reader may take as a
// control code (C0, DEL, C1, U+FFFE, U+FFFF), and every byte that starts no character, as
// U+FFFD. The same text is HTML's too, which the entries' tables are written in.
std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // A run of printable ASCII that needs no reference goes in whole.
    const std::size_t start = at;
    while (at < text.size() && text[at] >= 0x20 && text[at] < 0x7f && !needsReference(text[at])) {
      ++at;
    }
    if (at > start) {
      out.append(text.substr(start, at - start));
      continue;
    }
    switch (text[at]) {
      case '&':
        out += "&amp;";
        ++at;
        continue;
      case '<':
        out += "&lt;";
        ++at;
        continue;
      case '>':
        out += "&gt;";
        ++at;
        continue;
      case '"':
        out += "&quot;";
        ++at;
        continue;
      case '\'':
        out += "&#39;";
        ++at;
        continue;
      default: break;
    }
    std::uint32_t code = 0;
    if (!nextCharacter(text, at, code)) {
      out += replacement;
      ++at;
      continue;
    }
    // The five above are ASCII, which no well-formed longer sequence encodes.
    if (isControlCharacter(code) || code == 0xfffe || code == 0xffff) {
      out += replacement;
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

// One turn of the history: its rows [first, end), and its time and game, the first known.
struct FeedTurn {
  std::size_t first = 0;
  std::size_t end = 0;
  std::string_view recorded;
  std::string_view game;
};

std::string_view firstKnown(const std::vector<StandingsRow>& rows, const FeedTurn& turn,
                            std::string_view StandingsRow::*field) {
  for (std::size_t i = turn.first; i < turn.end; ++i) {
    if (!(rows[i].*field).empty()) return rows[i].*field;
  }
  return {};
}

// The last feedTurns turns with a time and a game, newest first.
std::vector<FeedTurn> feedTurnsOf(const std::vector<StandingsRow>& history) {
  std::vector<FeedTurn> turns;
  for (std::size_t first = 0; first < history.size();) {
    FeedTurn turn{first, first, "", ""};
    while (turn.end < history.size() && history[turn.end].turn == history[first].turn) ++turn.end;
    turn.recorded = firstKnown(history, turn, &StandingsRow::recorded);
    turn.game = firstKnown(history, turn, &StandingsRow::game);
    if (!turn.recorded.empty() && !turn.game.empty()) turns.push_back(turn);
    first = turn.end;
  }
  if (turns.size() > feedTurns) turns.erase(turns.begin(), turns.end() - feedTurns);
  std::reverse(turns.begin(), turns.end());
  return turns;
}

// The places of the rows from the oldest turn of the feed on, by index into the history.
struct FeedPlaces {
  std::size_t first = 0;
  std::vector<TurnPlace> places;
  const TurnPlace& of(std::size_t row) const { return places[row - first]; }
};

std::string planetsText(std::int32_t planets) {
  return std::to_string(planets) + (planets == 1 ? " planet" : " planets");
}

// "Turn 12: NAME leads with 114.0", or "A and B lead" where the first place is shared.
std::string entryTitle(const std::vector<StandingsRow>& history, const FeedPlaces& places,
                       const FeedTurn& turn) {
  std::vector<std::string_view> leaders;
  std::int32_t score = 0;
  for (std::size_t i = turn.first; i < turn.end; ++i) {
    if (places.of(i).place != 1) continue;
    leaders.push_back(history[i].name);
    score = history[i].score;
  }
  return "Turn " + std::to_string(history[turn.first].turn) + ": " + joinedNames(leaders) +
         (leaders.size() == 1 ? " leads with " : " lead with ") + tenthsText(score);
}

std::string entryOf(const std::vector<StandingsRow>& history, const FeedPlaces& places,
                    const FeedTurn& turn) {
  std::string text;
  std::string table = "<table><tr><th>Place</th><th>Race</th><th>Score</th><th>Planets</th></tr>";
  for (std::size_t i = turn.first; i < turn.end; ++i) {
    const StandingsRow& row = history[i];
    const std::string place = std::to_string(places.of(i).place);
    const std::string score = tenthsText(row.score);
    const std::string name = xmlText(row.name);
    if (i > turn.first) text += '\n';
    text += place;
    text += ". ";
    text += name;
    text += ": ";
    text += score;
    text += ", ";
    text += planetsText(row.planets);
    table += "<tr><td>";
    table += place;
    table += "</td><td>";
    table += name;
    table += "</td><td>";
    table += score;
    table += "</td><td>";
    table += std::to_string(row.planets);
    table += "</td></tr>";
  }
  table += "</table>";
  const std::string turnNumber = std::to_string(history[turn.first].turn);
  return "  <entry>\n"
         "    <id>urn:uuid:" +
         nameUuid(feedNamespace, std::string(turn.game) + "/turn/" + turnNumber) +
         "</id>\n"
         "    <title type=\"text\">" +
         xmlText(entryTitle(history, places, turn)) +
         "</title>\n"
         "    <updated>" +
         xmlText(turn.recorded) +
         "</updated>\n"
         "    <summary type=\"text\">" +
         text +
         "</summary>\n"
         "    <content type=\"html\">" +
         xmlText(table) +
         "</content>\n"
         "  </entry>\n";
}

}  // namespace

std::string standingsFeed(const std::vector<StandingsRow>& history, const FeedOptions& options) {
  const std::vector<FeedTurn> turns = feedTurnsOf(history);
  const std::size_t oldest = turns.empty() ? history.size() : turns.back().first;
  const FeedPlaces places{oldest, historyPlaces(history, oldest)};
  const std::string title = xmlText(options.title);
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "  <id>urn:uuid:" +
      nameUuid(feedNamespace, options.game) +
      "</id>\n"
      "  <title type=\"text\">" +
      title +
      "</title>\n"
      "  <updated>" +
      (turns.empty() ? std::string("1970-01-01T00:00:00Z") : xmlText(turns.front().recorded)) +
      "</updated>\n"
      "  <author><name>" +
      title + "</name></author>\n";
  if (!options.pageHref.empty()) {
    feed += "  <link rel=\"alternate\" type=\"text/html\" href=\"" + xmlText(options.pageHref) +
            "\"/>\n";
  }
  for (const FeedTurn& turn : turns) {
    feed += entryOf(history, places, turn);
  }
  return feed + "</feed>\n";
}

}  // namespace talmira::tools
