// talmira-standings with its files where they must not be: two of them that are one file, by
// name or by a link, a page or a history that is one of the game's files, a link that leads to a
// terminal, a pipe or a device, a page or a history that is a pipe, and a recording that runs out
// of room after one of its two files is written. After each, every file is as it was: the
// folders hold the same names with the same bytes, the game's files are untouched.
#include "standings_fixture.h"
#include "support/fault_env.h"
#include "support/small_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

constexpr char header[] = "turn,rank,race,name,score,planets\r\n";

// Every file under the directory, links as their targets' names, with its bytes.
std::map<std::string, std::string> contents(const std::string& directory) {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      found[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      found[path] = readFileBytes(path);
    } else {
      found[path] = entry.is_directory() ? "(directory)" : "(special)";
    }
  }
  return found;
}

// A game of turn 2 in `game` beside a folder `h` with a history of turn 1 and an old page.
struct Scene {
  Scene() {
    writeGame(game, smallGame(2));
    writeFileBytes(game + "/messpnt.ext", std::string("\x02\x00", 2) + std::string(16, 'i'));
    writeFileBytes(game + "/mess.ext", "two undelivered messages");
    makeDirectory(folder);
    writeFileBytes(history, std::string(header) + "1,1,5,Old Guard,12.5,4\r\n");
    writeFileBytes(page, "<!DOCTYPE html><title>old</title>");
  }

  RunResult run(std::vector<std::string> arguments) const {
    arguments.push_back(game);
    return runStandings(arguments);
  }

  TempDir scratch;
  std::string game = scratch.at("game");
  std::string folder = scratch.at("h");
  std::string history = folder + "/history.csv";
  std::string page = folder + "/page.html";
};

// Names given on the command line for the history and the page, "{H}" and "{P}" standing for
// the scene's; "{G}" for its game directory.
struct NamedTwice {
  const char* name;
  const char* history;
  const char* page;
  const char* said;  // after "talmira-standings: ", FILE for the path named twice
  const char* file;
};

void PrintTo(const NamedTwice& c, std::ostream* out) { *out << c.name; }

std::string expand(std::string text, const Scene& scene) {
  for (const auto& [mark, path] : {std::pair{"{H}", scene.history}, std::pair{"{P}", scene.page},
                                   std::pair{"{G}", scene.game}}) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
      text.replace(at, 3, path);
      at += path.size();
    }
  }
  return text;
}

class StandingsNamedTwice : public ::testing::TestWithParam<NamedTwice> {};

// Refused as a wrong command line before a byte is written or a lock file is made.
TEST_P(StandingsNamedTwice, IsAWrongCommandLine) {
  const NamedTwice& c = GetParam();
  const Scene scene;
  const auto before = contents(scene.scratch.path);
  const RunResult result =
      scene.run({"--history", expand(c.history, scene), "--html", expand(c.page, scene)});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "talmira-standings: " + expand(c.said, scene) + " " +
                            expand(c.file, scene) +
                            "\nusage: talmira-standings [options] DIR (--help for the options)\n");
  EXPECT_EQ(contents(scene.scratch.path), before);
}

INSTANTIATE_TEST_SUITE_P(
    , StandingsNamedTwice,
    ::testing::Values(NamedTwice{"PageAsTheHistory", "{H}", "{H}",
                                 "the history and the page are one file,", "{H}"},
                      NamedTwice{"HistoryAsThePagesNewFile", "{P}.new", "{P}",
                                 "the history and the page's new file are one file,", "{P}.new"},
                      NamedTwice{"PageAsTheLockFile", "{H}", "{H}.lock",
                                 "the lock file and the page are one file,", "{H}.lock"},
                      NamedTwice{"PageAsTheHistorysNewFile", "{H}", "{H}.new",
                                 "the history's new file and the page are one file,", "{H}.new"},
                      NamedTwice{"OneFileSpelledTwoWays", "{H}", "{G}/../h/./history.csv",
                                 "the history and the page are one file,", "{H}"}),
    caseName<::testing::TestParamInfo<NamedTwice>>);

// Two names that are one file by a link or a hard link, found when the files are looked at:
// refused with both named, before anything is written.
TEST(StandingsOwnFiles, TwoNamesOfOneFileAreRefused) {
  struct Link {
    bool hard;
    std::string from;  // the name made, beside the scene's files
    std::string to;
    std::vector<std::string> arguments;
    std::string said;
  };
  const Scene scene;
  const std::string other = scene.folder + "/other.html";
  const std::vector<Link> links = {
      {true,
       other,
       scene.history,
       {"--history", scene.history, "--html", other},
       "cannot write " + other + ": The same file as the history, " + scene.history},
      {false,
       other,
       scene.history,
       {"--history", scene.history, "--html", other},
       "cannot write " + other + ": The same file as the history, " + scene.history},
      // A leftover new file of the page that is the history: removing it would lose it.
      {true,
       scene.page + ".new",
       scene.history,
       {"--history", scene.history, "--html", scene.page},
       "cannot write " + scene.page + ".new: The same file as the history, " + scene.history}};
  for (const Link& link : links) {
    SCOPED_TRACE(link.said);
    removeTree(link.from);
    ASSERT_EQ(link.hard ? ::link(link.to.c_str(), link.from.c_str())
                        : ::symlink(link.to.c_str(), link.from.c_str()),
              0);
    const auto before = contents(scene.scratch.path);
    const RunResult result = scene.run(link.arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "talmira-standings: " + link.said + "\n");
    EXPECT_EQ(contents(scene.scratch.path), before);
    removeTree(link.from);
  }
}

// A page or a history named as one of the game's files, by name in any letter case whether or
// not it is there, or through a hard link, is refused: the game's index of undelivered messages,
// its log and its host files keep their bytes, and no file is made in their place.
TEST(StandingsOwnFiles, TheGamesFilesAreNeverWritten) {
  const Scene scene;
  const std::string linked = scene.folder + "/index-link.html";
  ASSERT_EQ(::link((scene.game + "/messpnt.ext").c_str(), linked.c_str()), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"--history", scene.history, "--html", scene.game + "/messpnt.ext"},
      {"--history", scene.history, "--html", scene.game + "/MESS.EXT"},
      {"--history", scene.game + "/talmira.log", "--no-page"},
      {"--history", scene.history, "--html", scene.game + "/Race.NM"},
      {"--history", scene.history, "--html", linked},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const std::string& named = arguments[arguments[2] == "--html" ? 3 : 1];
    SCOPED_TRACE(named);
    const auto before = contents(scene.scratch.path);
    const RunResult result = scene.run(arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "talmira-standings: cannot write " + named + ": One of the game's files\n");
    EXPECT_EQ(contents(scene.scratch.path), before);
  }
}

// A link that leads to a process's open file, a device, a pipe or a directory is never replaced
// by a file nor written through: the page for standard output is --html -. A pipe named as the
// page, the history or the feed is refused without being opened, and no lock file is made beside
// it.
TEST(StandingsOwnFiles, OnlyARegularFileOrALinkToOneIsWritten) {
  const Scene scene;
  const std::string fifo = scene.folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string link = scene.folder + "/link.html";
  const std::string notLink =
      "Not a link to a regular file (--html - writes the page to standard output)";
  struct Case {
    std::string target;  // of the link, or "" to name `fifo` itself
    std::string option;
    std::string reason;
  };
  const std::vector<Case> cases = {{"/dev/stdout", "--html", notLink},
                                   {"/proc/self/fd/1", "--html", notLink},
                                   {"/dev/null", "--html", notLink},
                                   {fifo, "--html", notLink},
                                   {scene.folder, "--html", notLink},
                                   {"", "--html", "Not a regular file"},
                                   {"/dev/stdout", "--history", "Not a link to a regular file"},
                                   {"", "--history", "Not a regular file"},
                                   {"/dev/stdout", "--feed", "Not a link to a regular file"},
                                   {scene.folder, "--feed", "Not a link to a regular file"},
                                   {"", "--feed", "Not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.target);
    const std::string named = c.target.empty() ? fifo : link;
    removeTree(link);
    if (!c.target.empty()) {
      ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
    }
    const auto before = contents(scene.scratch.path);
    std::vector<std::string> arguments = {"--history", named, "--no-page"};
    if (c.option != "--history") arguments = {"--history", scene.history, c.option, named};
    const RunResult result = scene.run(arguments);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "talmira-standings: cannot write " + named + ": " + c.reason + "\n");
    EXPECT_EQ(contents(scene.scratch.path), before);
  }
}

// A page's lines that link the files beside it, which a page on standard output has none of.
std::string withoutFileLinks(const std::string& page) {
  std::istringstream lines(page);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("<p class=\"files\">", 0) != 0 &&
        line.rfind("<link rel=\"alternate\"", 0) != 0) {
      kept += line + "\n";
    }
  }
  return kept;
}

// --html - writes the page to standard output, as it would be written to a file but for the
// links to the files beside it, after the turn is recorded, and prints no summary; it goes
// neither with --json nor as the history.
TEST(StandingsOwnFiles, ThePageGoesToStandardOutputWithADash) {
  const Scene toFile;
  ASSERT_EQ(toFile.run({"--history", toFile.history, "--html", toFile.page}).exitStatus, 0);
  const Scene toOutput;
  const RunResult result = toOutput.run({"--history", toOutput.history, "--html", "-"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(readFileBytes(toFile.page).find("<p class=\"files\">"), std::string::npos);
  EXPECT_EQ(result.out, withoutFileLinks(readFileBytes(toFile.page)));
  EXPECT_EQ(readFileBytes(toOutput.history), readFileBytes(toFile.history));
  EXPECT_EQ(readFileBytes(toOutput.page), "<!DOCTYPE html><title>old</title>");

  const std::string usage = "usage: talmira-standings [options] DIR (--help for the options)\n";
  EXPECT_EQ(toOutput.run({"--html", "-", "--json"}).err,
            "talmira-standings: --html - and --json would both write standard output\n" + usage);
  const RunResult history = toOutput.run({"--history", "-"});
  EXPECT_EQ(history.exitStatus, 2);
  EXPECT_EQ(history.err,
            "talmira-standings: --history takes a file; - is standard output, which holds no "
            "history\n" +
                usage);

  // Standard output full: the turn is recorded all the same, and the run says what failed.
  const Scene full;
  const RunResult failed =
      runProgram({{"/bin/sh",
                   {"-c", "exec \"$0\" \"$@\" > /dev/full", TALMIRA_STANDINGS_BINARY, "--history",
                    full.history, "--html", "-", full.game},
                   "",
                   {fixedClock}}});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(failed.err, "talmira-standings: cannot write standard output\n");
  EXPECT_EQ(readFileBytes(full.history), readFileBytes(toFile.history));
}

// Room for one of the two new files but not for the other, whichever is written first: neither
// is put in place, and the page never shows a turn that the history lacks.
TEST(StandingsOwnFiles, ARecordingWithoutRoomForBothFilesChangesNeither) {
  // A long history charted over two turns and a short one, so that the page is the larger file
  // in one and the smaller in the other.
  std::string longHistory = header;
  for (int turn = 1; turn <= 300; ++turn) {
    for (int race = 1; race <= 9; ++race) {
      longHistory += std::to_string(turn) + "," + std::to_string(race) + "," +
                     std::to_string(race) + ",Race number " + std::to_string(race) + "," +
                     std::to_string(100 - race) + ".0," + std::to_string(race) + "\r\n";
    }
  }
  for (const std::string& old : {std::string(header) + "1,1,5,Old Guard,12.5,4\r\n", longHistory}) {
    // The sizes of the two new files, from a run with room for both.
    const Scene measured;
    writeFileBytes(measured.history, old);
    ASSERT_EQ(
        measured.run({"--chart-turns", "2", "--history", measured.history, "--html", measured.page})
            .exitStatus,
        0);
    const int64_t historySize = fileSize(measured.history);
    const int64_t pageSize = fileSize(measured.page);
    ASSERT_GT(std::abs(historySize - pageSize), 2048) << historySize << " " << pageSize;
    const int64_t limitKiB = (std::min(historySize, pageSize) + 1023) / 1024 + 1;
    SCOPED_TRACE("history " + std::to_string(historySize) + ", page " + std::to_string(pageSize) +
                 ", limit " + std::to_string(limitKiB) + " KiB");

    const Scene scene;
    writeFileBytes(scene.history, old);
    const auto before = contents(scene.scratch.path);
    const RunResult result = runProgram(
        {{"/bin/bash",
          {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(limitKiB) + "; exec \"$0\" \"$@\"",
           TALMIRA_STANDINGS_BINARY, "--chart-turns", "2", "--history", scene.history, "--html",
           scene.page, scene.game}}});
    EXPECT_EQ(result.exitStatus, 1);
    const std::string larger = historySize > pageSize ? scene.history : scene.page;
    EXPECT_EQ(result.err.rfind("talmira-standings: cannot write " + larger + ".new: ", 0), 0u)
        << result.err;
    auto after = contents(scene.scratch.path);
    after.erase(scene.history + ".lock");
    EXPECT_EQ(after, before);
  }
}

// The page's rename fails after the history's: the history holds the turn, the page is the old
// one whole, and the next run writes the page of the history as it stands.
TEST(StandingsOwnFiles, APageLeftBehindByAFailedRenameIsWrittenByTheNextRun) {
  const Scene clean;
  ASSERT_EQ(clean.run({"--history", clean.history, "--html", clean.page}).exitStatus, 0);
  const Scene scene;
  const std::vector<std::string> arguments = {"--history", scene.history, "--html", scene.page,
                                              scene.game};
  const RunResult failed =
      runStandings(arguments, faultEnvironment(TALMIRA_FAULTS_LIBRARY, scene.folder, "",
                                               FaultSpec{"rename", 2, "EIO", "once"}));
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(failed.err, "talmira-standings: cannot write " + scene.page + ": Input/output error\n");
  EXPECT_EQ(readFileBytes(scene.history), readFileBytes(clean.history));
  EXPECT_EQ(readFileBytes(scene.page), "<!DOCTYPE html><title>old</title>");
  EXPECT_FALSE(fileExists(scene.page + ".new"));
  EXPECT_FALSE(fileExists(scene.history + ".new"));
  const RunResult next = runStandings(arguments);
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(readFileBytes(scene.history), readFileBytes(clean.history));
  EXPECT_EQ(readFileBytes(scene.page), readFileBytes(clean.page));
}

}  // namespace
}  // namespace talmira::test
