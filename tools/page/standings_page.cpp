#include "page/standings_page.h"

#include "common/base64.h"
#include "common/sha256.h"
#include "page/chart_window.h"
#include "page/html_text.h"
#include "page/page_style.h"
#include "page/standings_charts.h"
#include "page/standings_table.h"

namespace talmira::tools {

namespace {

std::string head(const std::string& title) {
  const auto digest = sha256(pageStyle);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
         "'sha256-" +
         base64Text(digest.data(), digest.size()) +
         "'\">\n<meta name=\"color-scheme\" content=\"light dark\">\n<title>" + escapeHtml(title) +
         "</title>\n<style>" + std::string(pageStyle) + "</style>\n</head>\n";
}

}  // namespace

std::string standingsPage(const std::vector<StandingsRow>& history, const PageOptions& options) {
  const std::string title = options.title.empty() ? "Standings" : options.title;
  std::string html = head(title) + "<body>\n<h1>" + escapeHtml(title) + "</h1>\n";
  if (history.empty()) {
    return html + "<p>No turn has been recorded yet.</p>\n</body>\n</html>\n";
  }
  const ChartWindow window = chartWindow(history, options.chartTurns);
  html += "<section>\n<h2>Standings after turn " + std::to_string(history.back().turn) + "</h2>\n" +
          standingsTable(history, options.chartTurns) + "</section>\n";
  html += standingsCharts(window);
  return html + "</body>\n</html>\n";
}

}  // namespace talmira::tools
