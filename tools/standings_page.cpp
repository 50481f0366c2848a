/*
 * Builds the page as one string: a head holding the style and its hash, the escaped title as
 * heading, then either a notice for an empty history or the table.
 */
#include "standings_page.h"

#include "base64.h"
#include "html_text.h"
#include "page_style.h"
#include "sha256.h"
#include "standings_table.h"

std::string standingsPage(const std::vector<StandingsRow>& history, const PageOptions& options) {
  const std::string title = options.title.empty() ? "Standings" : options.title;
  // Must cover exactly the bytes between the style tags; even a line break added there would make
  // browsers ignore the style.
  const auto digest = sha256(pageStyle);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'sha256-" +
      base64Text(digest.data(), digest.size()) +
      "'\">\n<meta name=\"color-scheme\" content=\"light dark\">\n<title>" + escapeHtml(title) +
      "</title>\n<style>" + std::string(pageStyle) + "</style>\n</head>\n<body>\n<h1>" +
      escapeHtml(title) + "</h1>\n";
  if (history.empty()) {
    html += "<p>No turn has been recorded yet.</p>\n";
  } else {
    // back() needs the non-empty history tested above, and gives the latest turn only because the
    // rows are sorted.
    html += "<h2>Standings after turn " + std::to_string(history.back().turn) + "</h2>\n" +
            standingsTable(history);
  }
  html += "</body>\n</html>\n";
  return html;
}
