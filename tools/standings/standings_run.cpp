// One run of talmira-standings, in order:
// 1. DIR is found as talmira finds it; the history, its lock file, the page and the feed are
//    named (by default the first three in DIR as found on disk, the feed in the page's folder),
//    and a command line that names one file in two of these places is refused (exit status 2).
// 2. The time of the recording is taken (recording_time.h), and DIR's host files give the turn,
//    its standings and its game (turn_standings.h); a SOURCE_DATE_EPOCH that is no time, or a
//    host file that is missing or not a regular file, stops the run before anything is written.
// 3. Unless nothing is to be written (--no-record with --no-page and no feed), the files to be
// written are
//    checked (standings_files.h) and the lock file HISTORY.lock is taken, so that runs at once
//    follow one another from here to the end.
// 4. The history (standings_history.h), missing or empty for none yet, is read whole; one that is
//    not ours stops the run, its line named, before anything is written, and so does a history
//    of another game than DIR's, in every mode.
// 5. This turn's rows take the place of those the history holds for the turn; a turn in which
//    no race takes part is not recorded, as it would take a recorded turn's rows away. Either
//    way the rows are sorted by turn, then rank, as the page and the JSON take them.
// 6. The history, the page and the feed are each written whole beside their file, and only then
//    renamed over it, the history first, the feed last (whole_files.h): no reader ever finds half
//    of one, and a failure before the first rename leaves all as they were. The page links the
//    history and the feed, and the feed the page, where they sit in one folder (file_links.h).
//    With --html - the page then goes to standard output.
// 7. One summary line, or with --json the document of standings_json.h, on standard output.
//
// A failure says on standard error what could not be done, to which file and why, as
// "talmira-standings: cannot read DIR/pdata.hst: Permission denied", with exit status 1.

#include "standings/standings_run.h"

#include "base/run_failure.h"
#include "common/utf8_text.h"
#include "common/visible_bytes.h"
#include "feed/standings_feed.h"
#include "files/file_closing.h"
#include "files/file_names.h"
#include "files/whole_files.h"
#include "history/standings_history.h"
#include "history/standings_json.h"
#include "history/turn_standings.h"
#include "hostdata/data_directory.h"
#include "page/standings_page.h"
#include "platform/platform.h"
#include "standings/file_links.h"
#include "standings/recording_time.h"
#include "standings/standings_files.h"
#include "standings/standings_options.h"

#include <deque>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

namespace {

constexpr char program[] = "talmira-standings: ";

// The reason a lock file on a file system that keeps no locks is refused: runs at once would
// each write the history without the other's turn.
constexpr char noLocksReason[] =
    "the file system keeps no locks; put the history on a local disk (--history)";

// A file of DIR as found: the directory the host files are read from, each component spelled as
// it stands on disk, so that GAME1 typed for Game1 writes in Game1. A DIR that is not there keeps
// the name as typed, whose host files then fail to be read before anything is written.
std::string fileInDirectory(const DataDirectory& directory, std::string_view name) {
  const std::string typed = normalizeFileName(dataFilePath(directory, name)).path;
  std::string found;
  return spellDirectoryOnDisk(typed, found) == OsFault::none ? found : typed;
}

// A path's last component, separators of either kind and a drive passed over; "" for a root.
std::string lastComponent(const std::string& path) {
  const std::size_t end = path.find_last_not_of("/\\");
  if (end == std::string::npos) return "";
  const std::size_t separator = path.find_last_of("/\\:", end);
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  return path.substr(start, end + 1 - start);
}

// DIR's own name as found, as a file of it names it: "." gives the working directory's name and
// GAME1 typed for Game1 gives Game1; a root, which has no name, keeps DIR as typed.
std::string defaultTitle(const DataDirectory& directory, const std::string& typed) {
  const std::string file = fileInDirectory(directory, "talmira-standings.html");
  const std::string found = lastComponent(file.substr(0, file.find_last_of("/\\")));
  return printableUtf8(found.empty() ? typed : found);
}

// When the history recorded the turn, "" when it holds no such turn or no time for it.
std::string_view recordedTimeOf(const std::vector<StandingsRow>& history, std::int16_t turn) {
  for (const StandingsRow& row : history) {
    if (row.turn == turn) return row.recorded;
  }
  return {};
}

std::string summaryLine(const TurnStandings& turn, const StandingsOptions& options,
                        const RunFiles& files) {
  std::string line = "turn " + std::to_string(turn.turn);
  if (turn.rows.empty()) {
    line += ": no race takes part; nothing recorded";
  } else {
    line +=
        ", " + std::to_string(turn.rows.size()) + (turn.rows.size() == 1 ? " race: " : " races: ");
    line += options.record ? "recorded in " + visiblePath(pathOf(files, RunFile::history))
                           : "not recorded";
  }
  line += options.writePage ? "; page " + visiblePath(pathOf(files, RunFile::page)) : "; no page";
  if (options.writesFeed()) line += "; feed " + visiblePath(pathOf(files, RunFile::feed));
  return line + "\n";
}

// The files of the run: the history, and its lock and new file where the run writes; the page
// and its new file unless it goes to standard output or nowhere; the feed and its new file where
// one is written, by default talmira-standings.atom in the page's folder as the page is named.
RunFiles runFiles(const StandingsOptions& options, const DataDirectory& directory) {
  RunFiles files;
  const std::string history =
      options.history ? *options.history : fileInDirectory(directory, "talmira-history.csv");
  pathOf(files, RunFile::history) = history;
  if (!options.record && !options.writePage && !options.writesFeed()) return files;
  pathOf(files, RunFile::lock) = history + ".lock";
  if (options.record) pathOf(files, RunFile::historyNew) = history + ".new";
  if (options.writePage && !options.pageToOutput()) {
    const std::string page =
        options.page ? *options.page : fileInDirectory(directory, "talmira-standings.html");
    pathOf(files, RunFile::page) = page;
    pathOf(files, RunFile::pageNew) = page + ".new";
  }
  if (options.writesFeed()) {
    const std::string& page = pathOf(files, RunFile::page);
    // The page's folder as named: up to its last separator, or its drive ("C:page.html"); a
    // colon elsewhere is a byte of a POSIX name.
    std::size_t folderEnd = page.find_last_of("/\\") + 1;
    if (folderEnd == 0 && page.size() >= 2 && page[1] == ':') folderEnd = 2;
    const std::string feed =
        options.feed ? *options.feed : page.substr(0, folderEnd) + "talmira-standings.atom";
    pathOf(files, RunFile::feed) = feed;
    pathOf(files, RunFile::feedNew) = feed + ".new";
  }
  return files;
}

// What the page and the feed are made of beside the history's rows.
struct Sources {
  std::string title;  // the page's heading, the feed's title and author
  std::string game;   // DIR's game, which the feed's id is made from
  bool historyThere;  // the history is on disk once the run has written
};

// The page's and the feed's bytes, "" for one that the run does not write. Each links the others
// that sit in its folder by path, the page the history and the feed, the feed the page.
struct Published {
  std::string page;
  std::string feed;
};

Published publishedBytes(const StandingsOptions& options, const RunFiles& files,
                         const std::vector<StandingsRow>& rows, const Sources& sources) {
  const std::string& pagePath = pathOf(files, RunFile::page);
  const std::string& feedPath = pathOf(files, RunFile::feed);
  Published published;
  if (options.writePage) {
    PageOptions pageOptions{sources.title, options.chartTurns, "", ""};
    if (!pagePath.empty()) {
      if (sources.historyThere) {
        pageOptions.historyHref = addressBeside(pagePath, pathOf(files, RunFile::history));
      }
      if (!feedPath.empty()) pageOptions.feedHref = addressBeside(pagePath, feedPath);
    }
    published.page = standingsPage(rows, pageOptions);
  }
  if (!feedPath.empty()) {
    const FeedOptions feedOptions{sources.title, sources.game,
                                  pagePath.empty() ? "" : addressBeside(feedPath, pagePath)};
    published.feed = standingsFeed(rows, feedOptions);
  }
  return published;
}

// What the run does, which a failure of a file call names.
struct Doing {
  const char* verb = "read";
};

int reportFailure(const RunFailure& failure, const Doing& doing, const std::string& directory,
                  std::ostream& err) {
  if (failure.reason != nullptr) {
    err << program << "cannot " << doing.verb << " " << visiblePath(failure.path) << ": "
        << failure.reason << "\n";
  } else {
    err << program << visibleBytes(directory) << ": " << failure.message << "\n";
  }
  return 1;
}

int wrongUsage(const std::string& wrong, std::ostream& err) {
  err << program << wrong << "\n"
      << "usage: talmira-standings [options] DIR (--help for the options)\n";
  return 2;
}

int record(const StandingsOptions& options, OsFile& lock, std::ostream& out, std::ostream& err) {
  Doing doing;
  try {
    const DataDirectory directory = resolveDataDirectory(readCommandArgument({options.directory}));
    const RunFiles files = runFiles(options, directory);
    const std::string sameNames = sameNamedFiles(files);
    if (!sameNames.empty()) return wrongUsage(sameNames, err);
    std::string time;
    std::string wrongEpoch;
    if (!recordingTime(time, wrongEpoch)) {
      err << program << "SOURCE_DATE_EPOCH is not a number of seconds from 0 to 253402300799: "
          << visibleBytes(wrongEpoch) << "; nothing recorded\n";
      return 1;
    }
    TurnStandings turn = readTurnStandings(directory);
    const std::string& history = pathOf(files, RunFile::history);

    const bool writes = options.record || options.writePage || options.writesFeed();
    if (writes) {
      doing.verb = "write";
      const std::string unsafe = unsafeFile(files, directory, turn.read);
      if (!unsafe.empty()) {
        err << program << unsafe << "\n";
        return 1;
      }
      doing.verb = "lock";
      lock = takeLockFile(pathOf(files, RunFile::lock), noLocksReason);
    }
    doing.verb = "read";
    std::string bytes;
    const bool historyThere = readWholeFile(history, bytes);
    // The rows view the history's bytes, and these: both outlive them.
    std::vector<StandingsRow> rows;
    std::deque<std::string> unquoted;
    HistoryProblem problem;
    HistoryText text;
    if (!parseHistory(bytes, rows, unquoted, problem, &text)) {
      err << program << visiblePath(history) << ", line " << problem.line << ": " << problem.what
          << "\n";
      return 1;
    }
    const std::string game = historyGame(rows);
    if (!game.empty() && game != turn.game) {
      err << program << visibleBytes(options.directory) << " is another game than "
          << visiblePath(history) << " holds (" << turn.game << " against " << game
          << "); nothing recorded\n";
      return 1;
    }
    const bool recorded = options.record && !turn.rows.empty();
    // A turn shown and not recorded keeps the time that the history gives it, or none.
    const std::string_view when = recorded ? time : recordedTimeOf(rows, turn.turn);
    for (StandingsRow& row : turn.rows) row.recorded = when;
    if (turn.rows.empty()) {
      sortHistory(rows);
    } else {
      recordTurn(rows, turn.turn, turn.rows);
    }

    doing.verb = "write";
    const std::string title =
        options.title ? printableUtf8(*options.title) : defaultTitle(directory, options.directory);
    const Published published =
        publishedBytes(options, files, rows, {title, turn.game, historyThere || recorded});
    const std::string historyBytes =
        recorded ? formatRecordedHistory(rows, text, turn.turn) : std::string();
    std::vector<WholeFileWrite> replaced;
    if (recorded) replaced.push_back({history, historyBytes});
    if (!pathOf(files, RunFile::page).empty()) {
      replaced.push_back({pathOf(files, RunFile::page), published.page});
    }
    if (!pathOf(files, RunFile::feed).empty()) {
      replaced.push_back({pathOf(files, RunFile::feed), published.feed});
    }
    replaceWholeFiles(replaced);
    if (options.writePage && options.pageToOutput()) out << published.page << std::flush;

    if (options.json) {
      out << standingsJson(turn.turn, turn.rows, rows, options.chartTurns) << std::flush;
    } else if (!options.pageToOutput()) {
      out << summaryLine(turn, options, files) << std::flush;
    }
    if (!out) {
      err << program << "cannot write standard output\n";
      return 1;
    }
    return 0;
  } catch (const RunFailure& failure) {
    return reportFailure(failure, doing, options.directory, err);
  }
}

}  // namespace

int runStandings(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  StandingsOptions options;
  std::string wrong;
  if (!parseStandingsOptions(arguments, options, wrong)) {
    return wrongUsage(visibleBytes(wrong), err);
  }
  // A run sees nothing of what an earlier one in the process learnt of the directories'
  // spellings, which name its default files.
  startFileRun();
  // The lock is given up at the end of the run, whatever the end, so that a process that runs
  // many recordings holds none between them; so is a host file that a failed read left open.
  OsFile lock;
  int status = 1;
  try {
    status = record(options, lock, out, err);
  } catch (const std::bad_alloc&) {
    err << program << "out of memory\n";
  }
  if (lock.handle != -1) closeFile(lock);
  closeAllFiles();
  return status;
}

}  // namespace talmira::tools
