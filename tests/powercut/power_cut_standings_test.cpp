// A power cut at every point of a recording of talmira-standings. The run
// records a turn of the ring game on the in-memory disk once, which journals
// every write, cut, creation, rename, removal and flush; then, after each
// file call (and between a rename and its directory's flush, which the
// POSIX half makes as separate calls), every disk that a power cut could
// leave there is built and checked once, and the next run on it. The
// figures come from the test's own history and page, never from the
// program's functions:
//   - the history is the old bytes or the old bytes and the turn's rows,
//     exactly (absent or the turn's rows alone on a first recording);
//   - the page and the feed are each the old bytes or the run's new ones,
//     exactly, or absent where there was none;
//   - once the run has ended, the new history, page and feed are there
//     whatever the cut;
//   - the next run ends normally, whatever `.new` file or lock file the cut
//     left, with every turn recorded before and this one in the history,
//     the new page and feed in their places and no `.new` file left.
#include "support/build_kind.h"
#include "support/memory_files.h"
#include "support/power_cut_images.h"
#include "support/ring_game.h"

#include "platform/platform.h"
#include "standings/standings_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace talmira::test {
namespace {

const std::string gameDirectory = "/game";
const std::string historyPath = gameDirectory + "/talmira-history.csv";
const std::string pagePath = gameDirectory + "/talmira-standings.html";
const std::string historyNewPath = historyPath + ".new";
const std::string pageNewPath = pagePath + ".new";
const std::string feedPath = gameDirectory + "/talmira-standings.atom";
const std::string feedNewPath = feedPath + ".new";
// Over 1 MiB of history before the turn, so that its writes cross the chunks.
constexpr int16_t oldTurns = 3400;
constexpr int16_t turn = oldTurns + 1;
constexpr size_t chunkSize = size_t{1} << 20;
const std::string header = "turn,rank,race,name,score,planets,recorded,game\r\n";
// Every recording's time, as SOURCE_DATE_EPOCH 1798808700 gives it, and the ring game's map: the
// digest of its pairs, planets 0 to 65 at (2500, 2000) and planet k after them at (1000 + k,
// 2000), computed once by Python's hashlib over the pairs as 16-bit little-endian words, x first.
const std::string recordedTime = "2027-01-01T13:05:00Z";
const std::string ringGameMap = "map-12000e8932af4512";
const std::string oldPage =
    "<!DOCTYPE html>\r\n<title>the standings of an earlier turn</title>\r\n";
const std::string oldFeed = "<?xml version=\"1.0\"?>\n<feed>of an earlier turn</feed>\n";

// The next runs on the long history, some ten thousand of 40 ms each, are
// shared among this many tests, which ctest runs at once: each makes and
// checks every image, and makes the next run on its share of them.
constexpr size_t longHistoryShares = 4;
// Under the sanitizers a run and a copy of the history cost many times as
// long: the random subsets of a file's writes are left out, a write is torn
// at the 4 KiB pages in which the system writes a file back rather than at
// every 512-byte sector, and the next run on the long history is made on one
// image in this many of a share; every image is still checked itself.
constexpr size_t sanitizedRandomSubsets = 0;
constexpr int64_t sanitizedTornAt = 4096;
constexpr size_t sanitizedNextRunShare = 4;

// The history's rows of a turn of the ring game: race k owns k planets of
// 3.0 points, and the races rank from 11 down to 1. The earlier turns have
// no recorded time and no game, as a history of version 1 written back
// holds them, and keep the history near its size of that version.
std::string ringRows(int turnNumber, const std::string& recordedAndGame = ",") {
  std::string rows;
  int rank = 1;
  for (int16_t race : ringGameRanking()) {
    const std::string k = std::to_string(race);
    rows += std::to_string(turnNumber) + "," + std::to_string(rank++) + "," + k + ",Ring race " +
            k + "," + std::to_string(3 * race) + ".0," + k + "," + recordedAndGame + "\r\n";
  }
  return rows;
}

std::string oldHistory() {
  std::string history = header;
  for (int t = 1; t <= oldTurns; ++t) history += ringRows(t);
  return history;
}

// What the directory holds at the start: the game, and a history of many
// turns with an old page and feed, or nothing else at all.
enum class Before { longHistoryAndPage, nothing };

DiskImage startDisk(Before before) {
  DiskImage disk;
  disk.directories.insert(gameDirectory);
  for (const auto& [name, bytes] : ringGameFiles(turn)) {
    disk.files[gameDirectory + "/" + name] = bytes;
  }
  if (before == Before::longHistoryAndPage) {
    disk.files[historyPath] = oldHistory();
    disk.files[pagePath] = oldPage;
    disk.files[feedPath] = oldFeed;
  }
  return disk;
}

struct Recording {
  int status = 0;
  std::string err;
};

// A recording of the turn on the disk, which it leaves in memory.
Recording record(DiskImage disk, const std::string& flushesIgnoredFor = "") {
  loadMemoryDisk(std::move(disk));
  memoryFiles().flushesIgnoredFor = flushesIgnoredFor;
  // As talmira's run starts: names are made over the disk in memory's
  // working directory, not the process's.
  startFileRun();
  // The same time for every run, so that the history of each is known.
  setenv("SOURCE_DATE_EPOCH", "1798808700", 1);
  std::ostringstream out;
  std::ostringstream err;
  const int status = tools::runStandings({gameDirectory}, out, err);
  return {status, err.str()};
}

// The bytes under the name, or nullptr for no file: looked at in place, as
// the history's copies would cost more than the rest of a check.
using File = const std::string*;

File fileOn(const DiskImage& disk, const std::string& path) {
  auto found = disk.files.find(path);
  return found == disk.files.end() ? nullptr : &found->second;
}

File fileOn(const DiskImage& start, const PowerCutImage& image, const std::string& path) {
  auto found = image.files.find(path);
  if (found == image.files.end()) return fileOn(start, path);
  return found->second ? &*found->second : nullptr;
}

File fileInMemory(const std::string& path) {
  const auto& files = memoryFiles().files;
  auto found = files.find(path);
  return found == files.end() ? nullptr : &found->second.bytes;
}

bool holds(File file, const std::string& bytes) { return file != nullptr && *file == bytes; }

// The same, where nullopt is no file.
bool holds(File file, const std::optional<std::string>& bytes) {
  return bytes ? holds(file, *bytes) : file == nullptr;
}

// What a recording must leave: the old files, and the new ones of a run
// without a cut.
struct Expected {
  std::optional<std::string> oldHistory;
  std::string newHistory;
  std::optional<std::string> oldPage;
  std::string newPage;
  std::optional<std::string> oldFeed;
  std::string newFeed;
};

std::string described(File file) {
  return file != nullptr ? std::to_string(file->size()) + " bytes" : "no file";
}

// "" when the image and the next run on it keep the promise.
std::string checkImage(const DiskImage& start, const Expected& expected, const PowerCutImage& image,
                       bool runNext) {
  const File history = fileOn(start, image, historyPath);
  if (!holds(history, expected.oldHistory) && !holds(history, expected.newHistory)) {
    return "the history is neither the old nor the new: " + described(history);
  }
  const File page = fileOn(start, image, pagePath);
  if (!holds(page, expected.oldPage) && !holds(page, expected.newPage)) {
    return "the page is neither the old nor the new: " + described(page);
  }
  const File feed = fileOn(start, image, feedPath);
  if (!holds(feed, expected.oldFeed) && !holds(feed, expected.newFeed)) {
    return "the feed is neither the old nor the new: " + described(feed);
  }
  if (!runNext) return "";
  const Recording next = record(diskAfter(start, image));
  if (next.status != 0) return "the next run did not end normally: " + next.err;
  if (!holds(fileInMemory(historyPath), expected.newHistory)) {
    return "after the next run, the history is not every turn and this one: " +
           described(fileInMemory(historyPath));
  }
  if (!holds(fileInMemory(pagePath), expected.newPage)) {
    return "after the next run, the page is not the new one";
  }
  if (!holds(fileInMemory(feedPath), expected.newFeed)) {
    return "after the next run, the feed is not the new one";
  }
  if (fileInMemory(historyNewPath) != nullptr || fileInMemory(pageNewPath) != nullptr ||
      fileInMemory(feedNewPath) != nullptr) {
    return "the next run left a .new file";
  }
  return "";
}

std::string withThousands(size_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Which of the images' next runs this test makes: those whose number is
// `share` modulo `shares`, and of those one in `sanitizedEvery` under the
// sanitizers; none for a check of the disks alone.
struct NextRuns {
  size_t share = 0;
  size_t shares = 1;
  size_t sanitizedEvery = 1;
  bool none = false;
};

struct Violation {
  std::string invariant;
  size_t crashPoint = 0;  // from 1
  uint32_t call = 0;      // the file call after which the power went
  std::string image;
};

struct Enumeration {
  size_t crashPoints = 0;
  size_t images = 0;
  size_t nextRuns = 0;
  // Images with the new history, and with a new file left beside its place:
  // the enumeration crosses the renames and the leftovers.
  size_t newHistories = 0;
  size_t leftovers = 0;
  uint32_t historyRenameCall = 0;  // the call that renamed the new history over the old
  std::vector<Violation> violations;
  std::vector<Violation> afterTheEnd;  // the disks after the run's last call
};

Enumeration enumeratePowerCuts(const DiskImage& start, const Expected& expected, uint64_t seed,
                               const NextRuns& next, const std::string& flushesIgnoredFor = "") {
  const Recording first = record(start, flushesIgnoredFor);
  EXPECT_EQ(first.status, 0) << first.err;
  const std::vector<JournalEntry> journal = memoryFiles().journal;
  const uint32_t calls = memoryFiles().calls;

  PowerCutLimits limits;
  if (sanitizedBuild) {
    limits.randomSubsets = sanitizedRandomSubsets;
    limits.sectorSize = sanitizedTornAt;
  }
  Enumeration enumeration;
  for (const JournalEntry& entry : journal) {
    if (entry.kind == JournalKind::rename && entry.newName == historyPath) {
      enumeration.historyRenameCall = entry.call;
    }
  }
  std::unordered_set<uint64_t> seen;
  size_t entries = 0;
  for (uint32_t call = 1; call <= calls; ++call) {
    // A call that journals nothing leaves the images of the point before it.
    if (entries == journal.size() || journal[entries].call != call) {
      ++enumeration.crashPoints;
      continue;
    }
    for (; entries < journal.size() && journal[entries].call == call; ++entries) {
      ++enumeration.crashPoints;
      takeNewPowerCutImages(
          start, journal, entries + 1, seed, seen,
          [&](const PowerCutImage& image) {
            ++enumeration.images;
            const size_t number = enumeration.images;
            const bool runNext =
                !next.none && number % next.shares == next.share &&
                (!sanitizedBuild || number / next.shares % next.sanitizedEvery == 0);
            enumeration.nextRuns += runNext ? 1 : 0;
            const bool renamed = holds(fileOn(start, image, historyPath), expected.newHistory);
            enumeration.newHistories += renamed ? 1 : 0;
            const bool leftover = fileOn(start, image, historyNewPath) != nullptr ||
                                  fileOn(start, image, pageNewPath) != nullptr ||
                                  fileOn(start, image, feedNewPath) != nullptr;
            enumeration.leftovers += leftover ? 1 : 0;
            std::string broken = checkImage(start, expected, image, runNext);
            if (!broken.empty()) {
              enumeration.violations.push_back({broken, enumeration.crashPoints, call, image.how});
            }
          },
          limits);
    }
  }
  // Once the run has ended, the turn it reported recorded, its page and its
  // feed are on the disk, whatever the cut.
  for (const PowerCutImage& image : powerCutImages(start, journal, journal.size(), seed, limits)) {
    if (!holds(fileOn(start, image, historyPath), expected.newHistory) ||
        !holds(fileOn(start, image, pagePath), expected.newPage) ||
        !holds(fileOn(start, image, feedPath), expected.newFeed)) {
      enumeration.afterTheEnd.push_back(
          {"once the run has ended, the history, the page or the feed is not the new one",
           enumeration.crashPoints, calls, image.how});
    }
  }
  return enumeration;
}

// The seed of the random subsets: TALMIRA_POWER_CUT_SEED, or 1.
uint64_t seedOfThisRun() {
  const char* given = std::getenv("TALMIRA_POWER_CUT_SEED");
  return given != nullptr && *given != '\0' ? std::strtoull(given, nullptr, 10) : 1;
}

void report(const std::string& what, const Enumeration& enumeration, uint64_t seed,
            const NextRuns& next) {
  std::cout << what << ": " << withThousands(enumeration.crashPoints) << " crash points, "
            << withThousands(enumeration.images) << " images (seed " << seed
            << "), the next run on " << withThousands(enumeration.nextRuns) << " of them";
  if (sanitizedBuild) {
    std::cout << "; reduced for the sanitizers: " << sanitizedRandomSubsets
              << " random subsets of a file's writes where the normal build takes 64, writes torn"
              << " at " << sanitizedTornAt << " bytes where it tears at 512, and the next"
              << " run on one image in " << next.sanitizedEvery << " of those of this test";
  }
  std::cout << "\n";
}

// What a recording on the start must leave, the new page and feed from a run
// without a cut: the new history is the old one with the turn's rows after it.
Expected expectedOn(const DiskImage& start) {
  Expected expected;
  if (File history = fileOn(start, historyPath)) expected.oldHistory = *history;
  expected.newHistory =
      expected.oldHistory.value_or(header) + ringRows(turn, recordedTime + "," + ringGameMap);
  if (File page = fileOn(start, pagePath)) expected.oldPage = *page;
  if (File feed = fileOn(start, feedPath)) expected.oldFeed = *feed;
  const Recording clean = record(start);
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_TRUE(holds(fileInMemory(historyPath), expected.newHistory));
  if (File page = fileInMemory(pagePath)) expected.newPage = *page;
  EXPECT_NE(expected.newPage, "");
  EXPECT_FALSE(holds(&expected.newPage, expected.oldPage));
  if (File feed = fileInMemory(feedPath)) expected.newFeed = *feed;
  EXPECT_NE(expected.newFeed.find("<entry>"), std::string::npos);
  return expected;
}

void expectEveryImageHolds(Before before, const std::string& what, const NextRuns& next) {
  const uint64_t seed = seedOfThisRun();
  const DiskImage start = startDisk(before);
  const Expected expected = expectedOn(start);
  Enumeration enumeration = enumeratePowerCuts(start, expected, seed, next);
  report(what, enumeration, seed, next);
  EXPECT_GT(enumeration.historyRenameCall, 0u);
  EXPECT_GT(enumeration.newHistories, 0u);
  EXPECT_LT(enumeration.newHistories, enumeration.images);
  EXPECT_GT(enumeration.leftovers, 0u);
  EXPECT_GT(enumeration.nextRuns, 0u);
  for (const std::vector<Violation>* found : {&enumeration.violations, &enumeration.afterTheEnd}) {
    for (size_t shown = 0; shown < found->size() && shown < 10; ++shown) {
      const Violation& v = (*found)[shown];
      ADD_FAILURE() << v.invariant << "\n  seed " << seed << ", crash point " << v.crashPoint
                    << " (after file call " << v.call << ")\n  image: " << v.image;
    }
    EXPECT_EQ(found->size(), 0u);
  }
}

class PowerCutStandingsOnALongHistory : public ::testing::TestWithParam<size_t> {};

TEST_P(PowerCutStandingsOnALongHistory, AndAnOldPage) {
  const std::string history = oldHistory();
  ASSERT_GT(history.size(), chunkSize);
  const size_t share = GetParam();
  expectEveryImageHolds(Before::longHistoryAndPage,
                        "a recording on " + withThousands(history.size()) +
                            " bytes of history and an old page, share " +
                            std::to_string(share + 1) + " of " + std::to_string(longHistoryShares),
                        {share, longHistoryShares, sanitizedNextRunShare});
}

INSTANTIATE_TEST_SUITE_P(Share, PowerCutStandingsOnALongHistory,
                         ::testing::Range<size_t>(0, longHistoryShares));

TEST(PowerCutStandings, OnAFirstRecordingInAnEmptyDirectory) {
  expectEveryImageHolds(Before::nothing,
                        "a first recording in a directory without history, page or lock file", {});
}

// With the flush of the new history dropped, the rename can reach the disk
// before the bytes it names: the enumeration finds a history that is empty
// or partial, and only once the rename has been made. The flaw shows on the
// disk itself, so no next run is made. A check of the check, whose code is
// the same in every build: the sanitizer build leaves it to the normal one.
TEST(PowerCutStandings, FindsTheFlushDroppedBeforeTheRename) {
  if (sanitizedBuild) GTEST_SKIP() << "the check of the check runs in the normal build";
  const NextRuns disksAlone{0, 1, 1, true};
  const uint64_t seed = seedOfThisRun();
  const DiskImage start = startDisk(Before::longHistoryAndPage);
  const Expected expected = expectedOn(start);
  Enumeration enumeration =
      enumeratePowerCuts(start, expected, seed, disksAlone, "talmira-history.csv.new");
  report("the same recording with the flush of the new history dropped", enumeration, seed,
         disksAlone);
  ASSERT_GT(enumeration.historyRenameCall, 0u);
  ASSERT_FALSE(enumeration.violations.empty());
  std::cout << withThousands(enumeration.violations.size()) << " images break the promise,"
            << " the first at crash point " << enumeration.violations.front().crashPoint
            << " (after file call " << enumeration.violations.front().call
            << "); the new history was renamed by file call " << enumeration.historyRenameCall
            << "\n";
  EXPECT_FALSE(enumeration.afterTheEnd.empty());
  for (const Violation& v : enumeration.violations) {
    EXPECT_EQ(v.invariant.rfind("the history is neither the old nor the new", 0), 0u)
        << v.invariant << " at crash point " << v.crashPoint << ": " << v.image;
    EXPECT_GE(v.call, enumeration.historyRenameCall) << v.invariant << ": " << v.image;
  }
}

}  // namespace
}  // namespace talmira::test
