// talmira-standings' links between its files, as a browser and a feed reader follow them: the
// page's to the history and the feed, the feed's to the page. Each address is resolved against
// the path of the file that holds it, as a relative reference is resolved against a file: URL
// (RFC 3986, section 5), and must name the file that is there; a file that does not sit in the
// other's folder by path is not linked.
#include "standings_fixture.h"
#include "support/small_game.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace talmira::test {
namespace {

bool unreservedByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// An absolute path as a file: URL's path holds it.
std::string urlPath(const std::string& path) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    if (unreservedByte(c)) {
      encoded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += {'%', hex[byte >> 4], hex[byte & 15]};
    }
  }
  return encoded;
}

// The bytes that a URL's path names, "" for a path that is no file's: a bad escape, or one of a
// separator or of the byte 0.
std::string filePathOf(const std::string& url) {
  std::string path;
  for (size_t at = 0; at < url.size(); ++at) {
    if (url[at] != '%') {
      path += url[at];
      continue;
    }
    if (at + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[at + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(url[at + 2]))) {
      return "";
    }
    const char byte = static_cast<char>(std::stoi(url.substr(at + 1, 2), nullptr, 16));
    if (byte == '/' || byte == '\0') return "";
    path += byte;
    at += 2;
  }
  return path;
}

// RFC 3986's remove_dot_segments, on an absolute path.
std::string withoutDotSegments(std::string input) {
  std::string output;
  while (!input.empty()) {
    if (input.rfind("/./", 0) == 0 || input == "/.") {
      input.replace(0, input == "/." ? 2 : 3, "/");
    } else if (input.rfind("/../", 0) == 0 || input == "/..") {
      input.replace(0, input == "/.." ? 3 : 4, "/");
      output.erase(output.empty() ? 0 : output.find_last_of('/'));
    } else {
      const size_t end = input.find('/', 1);
      output += input.substr(0, end);
      input.erase(0, end == std::string::npos ? input.size() : end);
    }
  }
  return output;
}

// The file that `href`, as an HTML or XML attribute holds it, names when followed from the file
// at the absolute `from`; nothing where it leads to no file of this disk or names more than a
// file (a query or a fragment).
std::optional<std::string> followed(std::string href, const std::string& from) {
  for (const auto& [entity, byte] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
        std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}}) {
    for (size_t at = href.find(entity); at != std::string::npos; at = href.find(entity, at + 1)) {
      href.replace(at, std::string(entity).size(), byte);
    }
  }
  const size_t first = href.find_first_of(":/?#");
  if (href.empty() || (first != std::string::npos && href[first] != '/')) return std::nullopt;
  std::string url;
  if (href.rfind("//", 0) == 0) return std::nullopt;
  if (href[0] == '/') {
    url = href;
  } else {
    const std::string base = urlPath(from);
    url = base.substr(0, base.find_last_of('/') + 1) + href;
  }
  const std::string path = filePathOf(withoutDotSegments(url));
  if (path.empty()) return std::nullopt;
  return path;
}

// The addresses of a page's links: the history's and the feed's in its paragraph of files, and
// the feed's in its head, which must agree.
struct PageLinks {
  std::string history, feed;  // "" for none
};

PageLinks pageLinks(const std::string& page) {
  PageLinks links;
  static const std::regex head(
      "<link rel=\"alternate\" type=\"application/atom\\+xml\" "
      "href=\"([^\"]*)\">\n");
  static const std::regex files(
      "<p class=\"files\">(?:<a href=\"([^\"]*)\">history \\(CSV\\)</a>)? ?"
      "(?:<a href=\"([^\"]*)\" type=\"application/atom\\+xml\">feed \\(Atom\\)</a>)?</p>\n");
  std::smatch found;
  const bool hasHead = std::regex_search(page, found, head);
  const std::string headFeed = hasHead ? found[1].str() : "";
  if (std::regex_search(page, found, files)) {
    links = {found[1].str(), found[2].str()};
    EXPECT_FALSE(links.history.empty() && links.feed.empty()) << "an empty paragraph of files";
  }
  EXPECT_EQ(headFeed, links.feed) << "the feed in the head and in the paragraph of files";
  return links;
}

// The feed's link to the page, "" for none.
std::string feedLink(const std::string& feed) {
  static const std::regex link("<link rel=\"alternate\" type=\"text/html\" href=\"([^\"]*)\"/>");
  std::smatch found;
  return std::regex_search(feed, found, link) ? found[1].str() : "";
}

// The link from the file at `from` to the file at `to`, if any, is to that file; there is one
// exactly where `linked`.
void expectLink(const std::string& href, const std::string& from, const std::string& to,
                bool linked, const char* what) {
  SCOPED_TRACE(std::string(what) + " \"" + href + "\"");
  EXPECT_EQ(!href.empty(), linked);
  if (href.empty()) return;
  const std::optional<std::string> file = followed(href, from);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(fileExists(*file)) << *file;
  EXPECT_TRUE(std::filesystem::equivalent(*file, to)) << *file << " for " << to;
  EXPECT_EQ(readFileBytes(*file), readFileBytes(to));
}

struct LinkCase {
  const char* name;
  std::vector<std::string> options;  // "{H}" for the page's folder, "{E}" for another
  std::string history;               // as named by --history
  bool historyThere;                 // before the run
  std::string page;                  // as written, "" for standard output
  std::string feed;                  // as written, "" for none
  bool linksHistory, linksFeed, feedLinksPage;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class StandingsLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(StandingsLinks, NameTheFilesThatAreThere) {
  const LinkCase& c = GetParam();
  const TempDir scratch;
  const std::string game = scratch.at("game");
  writeGame(game, smallGame(3));
  makeDirectory(scratch.at("h"));
  makeDirectory(scratch.at("h/sub"));
  makeDirectory(scratch.at("e"));
  const auto expand = [&](std::string text) {
    for (const auto& [mark, folder] :
         {std::pair{"{H}", scratch.at("h")}, std::pair{"{E}", scratch.at("e")}}) {
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, 3, folder);
      }
    }
    return text;
  };
  const std::string history = expand(c.history);
  if (c.historyThere) {
    writeFileBytes(history, std::string(historyHeader1) + "1,1,5,Old Guard,12.5,4\r\n");
  }
  std::vector<std::string> arguments = {"--history", history};
  for (const std::string& option : c.options) arguments.push_back(expand(option));
  arguments.push_back(game);
  const RunResult result = runStandings(arguments);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string page = c.page.empty() ? "" : expand(c.page);
  const std::string feed = c.feed.empty() ? "" : expand(c.feed);
  ASSERT_TRUE(page.empty() || fileExists(page)) << page;
  ASSERT_TRUE(feed.empty() || fileExists(feed)) << feed;
  const PageLinks links = pageLinks(page.empty() ? result.out : readFileBytes(page));
  expectLink(links.history, page, history, c.linksHistory, "the page's history");
  expectLink(links.feed, page, feed, c.linksFeed, "the page's feed");
  if (!feed.empty()) {
    expectLink(feedLink(readFileBytes(feed)), feed, page, c.feedLinksPage, "the feed's page");
  }
}

INSTANTIATE_TEST_SUITE_P(
    , StandingsLinks,
    ::testing::Values(
        LinkCase{"AllBesideThePage",
                 {"--html", "{H}/page.html"},
                 "{H}/history.csv",
                 true,
                 "{H}/page.html",
                 "{H}/talmira-standings.atom",
                 true,
                 true,
                 true},
        LinkCase{"BesideByPath",
                 {"--html", "{E}/../h/sub/./../page.html", "--feed", "{H}/sub/../turns.atom"},
                 "{H}/./history.csv",
                 false,
                 "{H}/page.html",
                 "{H}/turns.atom",
                 true,
                 true,
                 true},
        LinkCase{"HistoryElsewhere",
                 {"--html", "{H}/page.html"},
                 "{E}/history.csv",
                 true,
                 "{H}/page.html",
                 "{H}/talmira-standings.atom",
                 false,
                 true,
                 true},
        LinkCase{"HistoryInAFolderBelow",
                 {"--html", "{H}/page.html"},
                 "{H}/sub/history.csv",
                 true,
                 "{H}/page.html",
                 "{H}/talmira-standings.atom",
                 false,
                 true,
                 true},
        LinkCase{"FeedElsewhere",
                 {"--html", "{H}/page.html", "--feed", "{E}/turns.atom"},
                 "{H}/history.csv",
                 true,
                 "{H}/page.html",
                 "{E}/turns.atom",
                 true,
                 false,
                 false},
        LinkCase{"NoFeed",
                 {"--html", "{H}/page.html", "--no-feed"},
                 "{H}/history.csv",
                 true,
                 "{H}/page.html",
                 "",
                 true,
                 false,
                 false},
        LinkCase{"NotRecordedOfAHistoryThere",
                 {"--html", "{H}/page.html", "--no-record"},
                 "{H}/history.csv",
                 true,
                 "{H}/page.html",
                 "{H}/talmira-standings.atom",
                 true,
                 true,
                 true},
        LinkCase{"NotRecordedWithoutAHistory",
                 {"--html", "{H}/page.html", "--no-record"},
                 "{H}/history.csv",
                 false,
                 "{H}/page.html",
                 "{H}/talmira-standings.atom",
                 false,
                 true,
                 true},
        LinkCase{"PageOnStandardOutput",
                 {"--html", "-", "--feed", "{H}/turns.atom"},
                 "{H}/history.csv",
                 true,
                 "",
                 "{H}/turns.atom",
                 false,
                 false,
                 false},
        LinkCase{"NamesToEncode",
                 {"--html", "{H}/a page & 100%.html", "--feed", "{H}/turns \xc3\xbc?#;:.atom"},
                 "{H}/my history #1.csv",
                 true,
                 "{H}/a page & 100%.html",
                 "{H}/turns \xc3\xbc?#;:.atom",
                 true,
                 true,
                 true},
        // A colon names a drive only before a name's first separator, where POSIX has none.
        LinkCase{"PageNameWithAColon",
                 {"--html", "{H}/season:2.html"},
                 "{H}/history.csv",
                 true,
                 "{H}/season:2.html",
                 "{H}/talmira-standings.atom",
                 true,
                 true,
                 true},
        LinkCase{"NamesOfBytesThatAreNoUtf8",
                 {"--html", "{H}/\xff\xfe.html"},
                 "{H}/\x80<\">'.csv",
                 true,
                 "{H}/\xff\xfe.html",
                 "{H}/talmira-standings.atom",
                 true,
                 true,
                 true}),
    caseName<::testing::TestParamInfo<LinkCase>>);

}  // namespace
}  // namespace talmira::test
