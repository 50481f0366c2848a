// talmira-standings' feed as its files: where it is written and when, the ids that keep a turn
// one entry in a reader, its link to the page, its name where it must not be, and a failure of
// its write or its rename. What a feed reader makes of it: tests/tools/feed/.
#include "standings_fixture.h"
#include "support/fault_env.h"
#include "support/small_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

// A game beside a folder `h` that holds the history, the page and, by default, the feed.
struct FeedScene {
  FeedScene() {
    makeDirectory(folder);
    writeGame(game, smallGame(4));
  }

  RunResult run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--history", history, game});
    return runStandings(arguments);
  }

  TempDir scratch;
  std::string game = scratch.at("game");
  std::string folder = scratch.at("h");
  std::string history = folder + "/history.csv";
  std::string page = folder + "/page.html";
  std::string feed = folder + "/talmira-standings.atom";
};

// The ids in the feed, the feed's own first.
std::vector<std::string> idsOf(const std::string& feed) {
  static const std::regex id("<id>(urn:uuid:[0-9a-f-]{36})</id>");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(feed.begin(), feed.end(), id); it != std::sregex_iterator();
       ++it) {
    ids.push_back((*it)[1]);
  }
  return ids;
}

// Another map, so another game, of the same races.
Game otherMap(int16_t turn) {
  Game game = smallGame(turn);
  game.planets.resize(11);
  game.planets[10] = {0, 1000, 1000};
  return game;
}

// A turn keeps its entry's id when later turns are recorded and when the feed is written again;
// no two turns share one, and another game's feed shares none of them.
TEST(StandingsFeed, EachTurnKeepsItsOwnIdAndEachGameItsOwn) {
  const FeedScene scene;
  ASSERT_EQ(scene.run({"--html", scene.page}).exitStatus, 0);
  const std::vector<std::string> first = idsOf(readFileBytes(scene.feed));
  writeGame(scene.game, smallGame(5));
  ASSERT_EQ(scene.run({"--html", scene.page}).exitStatus, 0);
  const std::string written = readFileBytes(scene.feed);
  const std::vector<std::string> second = idsOf(written);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0], first[0]);  // the feed's
  EXPECT_EQ(second[2], first[1]);  // turn 4's, now after turn 5's
  EXPECT_NE(second[1], second[2]);
  EXPECT_NE(second[0], second[1]);
  ASSERT_EQ(scene.run({"--html", scene.page, "--no-record"}).exitStatus, 0);
  EXPECT_EQ(readFileBytes(scene.feed), written);

  const FeedScene other;
  writeGame(other.game, otherMap(5));
  ASSERT_EQ(other.run({"--html", other.page}).exitStatus, 0);
  const std::vector<std::string> otherIds = idsOf(readFileBytes(other.feed));
  ASSERT_EQ(otherIds.size(), 2u);
  for (const std::string& id : otherIds) {
    EXPECT_EQ(std::count(second.begin(), second.end(), id), 0) << id;
  }
}

// Which options write a feed, and where: by default beside the page as it is named; none with
// --no-feed, with --no-page or with the page on standard output, unless --feed names one.
TEST(StandingsFeed, IsWrittenBesideThePageOrWhereNamed) {
  struct Case {
    std::vector<std::string> options;  // "{F}" for the scene's folder
    std::string feed;                  // in the folder, "" for none
  };
  const std::vector<Case> cases = {
      {{"--html", "{F}/page.html"}, "talmira-standings.atom"},
      {{"--html", "{F}/./sub/../page.html"}, "talmira-standings.atom"},
      {{"--html", "{F}/page.html", "--feed", "{F}/turns.xml"}, "turns.xml"},
      {{"--html", "{F}/page.html", "--no-feed"}, ""},
      {{"--no-page"}, ""},
      {{"--no-page", "--no-record", "--feed", "{F}/turns.xml"}, "turns.xml"},
      {{"--html", "-"}, ""},
      {{"--html", "-", "--feed", "{F}/turns.xml"}, "turns.xml"},
  };
  for (const Case& c : cases) {
    const FeedScene scene;
    makeDirectory(scene.folder + "/sub");
    std::vector<std::string> options;
    std::string said;
    for (std::string option : c.options) {
      if (option.rfind("{F}", 0) == 0) option.replace(0, 3, scene.folder);
      options.push_back(option);
      said += option + " ";
    }
    SCOPED_TRACE(said);
    const RunResult result = scene.run(options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const auto given = [&](const char* option) {
      return std::find(c.options.begin(), c.options.end(), option) != c.options.end();
    };
    std::set<std::string> expected = {"history.csv.lock", "sub"};
    if (given("--html") && !given("-")) expected.insert("page.html");
    if (!given("--no-record")) expected.insert("history.csv");
    if (!c.feed.empty()) expected.insert(c.feed);
    EXPECT_EQ(entries(scene.folder), expected);
    if (c.feed.empty()) continue;
    const std::string feed = readFileBytes(scene.folder + "/" + c.feed);
    EXPECT_EQ(feed.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
    if (!given("-")) {
      const std::string end = "/" + c.feed + "\n";
      EXPECT_NE(result.out.find("; feed " + scene.folder + "/"), std::string::npos) << result.out;
      EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
    }
  }
  const FeedScene scene;
  const std::string usage = "usage: talmira-standings [options] DIR (--help for the options)\n";
  EXPECT_EQ(scene.run({"--feed", scene.feed, "--no-feed"}).err,
            "talmira-standings: --feed and --no-feed contradict each other\n" + usage);
  EXPECT_EQ(scene.run({"--feed", "-"}).err,
            "talmira-standings: --feed takes a file; - would be standard output\n" + usage);
  EXPECT_EQ(entries(scene.folder), std::set<std::string>{});
}

// The feed links the page by its name, percent-encoded, where the two share a folder by path;
// elsewhere, or without a page, it links none.
TEST(StandingsFeed, LinksThePageBesideIt) {
  struct Case {
    std::string page;  // in the scene's folder
    std::string feed;  // in the scene's folder; "" for the default
    std::string href;  // "" for no link
  };
  const std::vector<Case> cases = {
      {"page.html", "", "page.html"},
      {"My page & \xc3\xbc~_-.html", "", "My%20page%20%26%20%C3%BC~_-.html"},
      {"page.html", "sub/../turns.atom", "page.html"},
      {"page.html", "sub/turns.atom", ""},
      {"", "turns.atom", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page + " " + c.feed);
    const FeedScene scene;
    makeDirectory(scene.folder + "/sub");
    std::vector<std::string> options = {"--no-page"};
    if (!c.page.empty()) options = {"--html", scene.folder + "/" + c.page};
    if (!c.feed.empty()) options.insert(options.end(), {"--feed", scene.folder + "/" + c.feed});
    ASSERT_EQ(scene.run(options).exitStatus, 0);
    const std::string feed =
        readFileBytes(c.feed.empty() ? scene.feed : scene.folder + "/" + c.feed);
    const std::string link = "<link rel=\"alternate\" type=\"text/html\" href=\"";
    if (c.href.empty()) {
      EXPECT_EQ(feed.find(link), std::string::npos);
    } else {
      EXPECT_NE(feed.find(link + c.href + "\"/>"), std::string::npos) << feed;
    }
  }
}

// A feed named as another of the run's files is refused as a wrong command line, and one that is
// a game's file, by name in any letter case or by a link, or the history or the page by a link,
// is refused before anything is written.
TEST(StandingsFeed, IsNeverOneOfTheOtherFiles) {
  struct Case {
    const char* feed;  // "{H}" for the history, "{P}" for the page, "{G}" for the game
    const char* page;
    int status;
    const char* said;  // after "talmira-standings: "
  };
  const std::vector<Case> cases = {
      {"{H}", "{P}", 2, "the history and the feed are one file, {H}"},
      {"{P}", "{P}", 2, "the page and the feed are one file, {P}"},
      {"{H}.lock", "{P}", 2, "the lock file and the feed are one file, {H}.lock"},
      {"{H}.new", "{P}", 2, "the history's new file and the feed are one file, {H}.new"},
      {"{P}.new", "{P}", 2, "the page's new file and the feed are one file, {P}.new"},
      {"{H}.atom", "{H}.atom.new", 2,
       "the page and the feed's new file are one file, {H}.atom.new"},
      {"{G}/messpnt.ext", "{P}", 1, "cannot write {G}/messpnt.ext: One of the game's files"},
      {"{G}/Pdata.HST", "{P}", 1, "cannot write {G}/Pdata.HST: One of the game's files"},
      {"{G}/../h/race-link", "{P}", 1, "cannot write {G}/../h/race-link: One of the game's files"},
      {"{G}/../h/history-link", "{P}", 1,
       "cannot write {G}/../h/history-link: The same file as the history, {H}"},
      {"{G}/../h/race-symlink", "{P}", 1,
       "cannot write {G}/../h/race-symlink: One of the game's files"},
      {"{G}/../h/history-symlink", "{P}", 1,
       "cannot write {G}/../h/history-symlink: The same file as the history, {H}"},
      {"{G}/../h/page-symlink", "{P}", 1,
       "cannot write {G}/../h/page-symlink: The same file as the page, {P}"},
  };
  for (const Case& c : cases) {
    const FeedScene scene;
    writeFileBytes(scene.history, std::string(historyHeader1) + "1,1,5,Old Guard,12.5,4\r\n");
    writeFileBytes(scene.page, "old page");
    ASSERT_EQ(::link((scene.game + "/race.nm").c_str(), (scene.folder + "/race-link").c_str()), 0);
    ASSERT_EQ(::link(scene.history.c_str(), (scene.folder + "/history-link").c_str()), 0);
    ASSERT_EQ(::symlink("../game/race.nm", (scene.folder + "/race-symlink").c_str()), 0);
    ASSERT_EQ(::symlink("history.csv", (scene.folder + "/history-symlink").c_str()), 0);
    ASSERT_EQ(::symlink(scene.page.c_str(), (scene.folder + "/page-symlink").c_str()), 0);
    const auto expand = [&](std::string text) {
      for (const auto& [mark, path] :
           {std::pair{"{H}", scene.history}, std::pair{"{P}", scene.page},
            std::pair{"{G}", scene.game}}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
          text.replace(at, 3, path);
          at += path.size();
        }
      }
      return text;
    };
    SCOPED_TRACE(expand(c.feed));
    std::map<std::string, std::string> before;
    for (const std::string& name : entries(scene.folder)) {
      before[name] = readFileBytes(scene.folder + "/" + name);
    }
    for (const std::string& name : entries(scene.game)) {
      before[name] = readFileBytes(scene.game + "/" + name);
    }
    const RunResult result = scene.run({"--html", expand(c.page), "--feed", expand(c.feed)});
    EXPECT_EQ(result.exitStatus, c.status);
    std::string said = "talmira-standings: " + expand(c.said) + "\n";
    if (c.status == 2) said += "usage: talmira-standings [options] DIR (--help for the options)\n";
    EXPECT_EQ(result.err, said);
    std::map<std::string, std::string> after;
    for (const std::string& name : entries(scene.folder)) {
      if (name != "history.csv.lock") after[name] = readFileBytes(scene.folder + "/" + name);
    }
    for (const std::string& name : entries(scene.game)) {
      after[name] = readFileBytes(scene.game + "/" + name);
    }
    EXPECT_EQ(after, before);
  }
}

// The ordinal of a call to the feed's file (`file` after its path) among those of its kind,
// from a run on the history `old` that logs them; 0 where there is none.
int feedCallOrdinal(const std::string& kind, const std::string& file, const std::string& old) {
  const FeedScene logged;
  writeFileBytes(logged.history, old);
  const std::string log = logged.scratch.at("calls.log");
  const RunResult result =
      runStandings({"--html", logged.page, "--history", logged.history, logged.game},
                   faultEnvironment(TALMIRA_FAULTS_LIBRARY, logged.folder, log));
  if (result.exitStatus != 0) return 0;
  for (const FaultLogEntry& entry : readFaultLog(log)) {
    if (entry.kind == kind && entry.path == logged.feed + file) return entry.ordinal;
  }
  return 0;
}

// A failure of the feed's new file leaves the history, the page and the feed as they were; one
// of its rename, after the history's and the page's, leaves the old feed whole, and the next run
// writes the feed of the history as it stands.
TEST(StandingsFeed, AFailedWriteOrRenameLeavesEveryFileWhole) {
  const std::string oldHistory = std::string(historyHeader1) + "1,1,5,Old Guard,12.5,4\r\n";
  const FeedScene clean;
  writeFileBytes(clean.history, oldHistory);
  ASSERT_EQ(clean.run({"--html", clean.page}).exitStatus, 0);
  struct Case {
    FaultSpec fault;
    const char* file;  // after the feed's path
    const char* reason;
    bool renamedTheOthers;
  };
  const std::vector<Case> cases = {
      {{"open", 0, "ENOSPC"}, ".new", "No space left on device", false},
      {{"pwrite", 0, "ENOSPC"}, ".new", "No space left on device", false},
      {{"fdatasync", 0, "EIO"}, ".new", "Input/output error", false},
      {{"close", 0, "EIO"}, ".new", "Input/output error", false},
      {{"rename", 0, "EIO"}, "", "Input/output error", true},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.fault.kind);
    const FeedScene scene;
    writeFileBytes(scene.history, oldHistory);
    writeFileBytes(scene.page, "old page");
    writeFileBytes(scene.feed, "old feed");
    c.fault.nth = feedCallOrdinal(c.fault.kind, c.file, oldHistory);
    ASSERT_NE(c.fault.nth, 0);
    const std::vector<std::string> arguments = {"--html", scene.page, "--history", scene.history,
                                                scene.game};
    const RunResult failed = runStandings(
        arguments, faultEnvironment(TALMIRA_FAULTS_LIBRARY, scene.folder, "", c.fault));
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.err,
              "talmira-standings: cannot write " + scene.feed + c.file + ": " + c.reason + "\n");
    EXPECT_EQ(readFileBytes(scene.history),
              c.renamedTheOthers ? readFileBytes(clean.history) : oldHistory);
    EXPECT_EQ(readFileBytes(scene.page),
              c.renamedTheOthers ? readFileBytes(clean.page) : "old page");
    EXPECT_EQ(readFileBytes(scene.feed), "old feed");
    EXPECT_EQ(entries(scene.folder),
              (std::set<std::string>{"history.csv", "history.csv.lock", "page.html",
                                     "talmira-standings.atom"}));
    if (!c.renamedTheOthers) continue;
    ASSERT_EQ(runStandings(arguments).exitStatus, 0);
    EXPECT_EQ(readFileBytes(scene.feed), readFileBytes(clean.feed));
  }
}

// Killed in the middle of the feed's new file, after the history's and the page's are whole:
// the three files are the old ones, and the next run removes what was left and writes them all.
TEST(StandingsFeed, AKillInItsWriteLeavesEveryFileWhole) {
  const std::string oldHistory = std::string(historyHeader1) + "1,1,5,Old Guard,12.5,4\r\n";
  const FeedScene clean;
  writeFileBytes(clean.history, oldHistory);
  ASSERT_EQ(clean.run({"--html", clean.page}).exitStatus, 0);
  const int nth = feedCallOrdinal("pwrite", ".new", oldHistory);
  ASSERT_NE(nth, 0);
  const FeedScene scene;
  writeFileBytes(scene.history, oldHistory);
  writeFileBytes(scene.page, "old page");
  writeFileBytes(scene.feed, "old feed");
  const std::vector<std::string> arguments = {"--html", scene.page, "--history", scene.history,
                                              scene.game};
  const RunResult killed =
      runStandings(arguments, faultEnvironment(TALMIRA_FAULTS_LIBRARY, scene.folder, "",
                                               FaultSpec{"pwrite", nth, "EIO", "kill"}));
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(readFileBytes(scene.history), oldHistory);
  EXPECT_EQ(readFileBytes(scene.page), "old page");
  EXPECT_EQ(readFileBytes(scene.feed), "old feed");
  EXPECT_TRUE(fileExists(scene.feed + ".new"));
  const RunResult next = runStandings(arguments);
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(readFileBytes(scene.history), readFileBytes(clean.history));
  EXPECT_EQ(readFileBytes(scene.page), readFileBytes(clean.page));
  EXPECT_EQ(readFileBytes(scene.feed), readFileBytes(clean.feed));
  EXPECT_EQ(entries(scene.folder), entries(clean.folder));
}

}  // namespace
}  // namespace talmira::test
