#include "page/standings_page.h"

#include "common/base64.h"
#include "common/name_list.h"
#include "common/sha256.h"
#include "page/chart_window.h"
#include "page/every_turn_table.h"
#include "page/html_text.h"
#include "page/page_style.h"
#include "page/standings_charts.h"
#include "page/standings_table.h"

#include <algorithm>

namespace talmira::tools {

namespace {

// One sentence for a search engine or a link's preview: the title, the last turn and who leads
// it, with the race behind them.
std::string description(const std::string& title, const std::vector<StandingsRow>& history) {
  if (history.empty()) return title + ": no turn has been recorded yet.";
  const int16_t turn = history.back().turn;
  size_t first = history.size();
  while (first > 0 && history[first - 1].turn == turn) --first;
  int16_t top = history[first].score;
  for (size_t i = first; i < history.size(); ++i) top = std::max(top, history[i].score);
  std::vector<std::string_view> leaders;
  const StandingsRow* next = nullptr;
  for (size_t i = first; i < history.size(); ++i) {
    const StandingsRow& row = history[i];
    if (row.score == top) {
      leaders.push_back(row.name);
    } else if (next == nullptr || row.score > next->score) {
      next = &row;
    }
  }
  std::string text = title + " after turn " + std::to_string(turn) + ": led by " +
                     joinedNames(leaders) + " with " + tenthsText(top);
  if (next != nullptr) {
    text += ", ahead of ";
    text += next->name;
    text += " with " + tenthsText(next->score);
  }
  return text + ".";
}

std::string head(const std::string& title, const std::vector<StandingsRow>& history,
                 const PageOptions& options) {
  const auto digest = sha256(pageStyle);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'sha256-" +
      base64Text(digest.data(), digest.size()) +
      "'\">\n<meta name=\"color-scheme\" content=\"light dark\">\n<title>" + escapeHtml(title) +
      "</title>\n<meta name=\"description\" content=\"" + escapeHtml(description(title, history)) +
      "\">\n";
  if (!options.feedHref.empty()) {
    html += "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"" +
            escapeHtml(options.feedHref) + "\">\n";
  }
  return html + "<style>" + std::string(pageStyle) + "</style>\n</head>\n";
}

// How fresh the standings are: the last turn, and when it was recorded where the history knows.
std::string freshness(const std::vector<StandingsRow>& history) {
  if (history.empty()) return {};
  const StandingsRow& last = history.back();
  std::string html = "<p class=\"fresh\">after turn " + std::to_string(last.turn);
  if (!last.recorded.empty()) {
    // The history holds UTC as 2027-01-01T13:05:00Z; a player reads 2027-01-01 13:05 UTC.
    html += ", recorded <time datetime=\"" + escapeHtml(last.recorded) + "\">" +
            escapeHtml(std::string(last.recorded.substr(0, 10)) + ' ' +
                       std::string(last.recorded.substr(11, 5))) +
            " UTC</time>";
  }
  return html + "</p>\n";
}

// The files beside the page that a player may fetch: the history and the feed, where given.
std::string fileLinks(const PageOptions& options) {
  if (options.historyHref.empty() && options.feedHref.empty()) return {};
  std::string html = "<p class=\"files\">";
  if (!options.historyHref.empty()) {
    html += "<a href=\"" + escapeHtml(options.historyHref) + "\">history (CSV)</a>";
  }
  if (!options.feedHref.empty()) {
    if (!options.historyHref.empty()) html += ' ';
    html += "<a href=\"" + escapeHtml(options.feedHref) +
            "\" type=\"application/atom+xml\">feed (Atom)</a>";
  }
  return html + "</p>\n";
}

}  // namespace

std::string standingsPage(const std::vector<StandingsRow>& history, const PageOptions& options) {
  const std::string title = options.title.empty() ? "Standings" : options.title;
  const ChartWindow window = chartWindow(history, options.chartTurns);
  // The page in one text, which grows once: each point of the window takes some 270 bytes in the
  // charts and the table of every turn, and the style and the rest some 20,000.
  std::string html;
  size_t points = 0;
  for (const RaceSeries& race : window.races) points += race.points.size();
  html.reserve(32768 + 320 * points);
  html += head(title, history, options);
  html += "<body>\n<main>\n<h1>";
  appendEscapedHtml(html, title);
  html += "</h1>\n";
  html += freshness(history);
  html += fileLinks(options);
  if (history.empty()) {
    html += "<p>No turn has been recorded yet.</p>\n</main>\n</body>\n</html>\n";
    return html;
  }
  html += "<section>\n<h2>Standings after turn " + std::to_string(history.back().turn) + "</h2>\n";
  appendStandingsTable(html, history, options.chartTurns);
  html += "</section>\n";
  appendStandingsCharts(html, window);
  appendEveryTurnTable(html, window);
  html += "</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace talmira::tools
