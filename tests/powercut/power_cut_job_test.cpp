// A power cut at every point of a whole job. The job runs once on the
// in-memory disk, which journals every write, cut, creation and flush; then,
// after each file call (and between the creation of a file and its
// directory's flush, which the POSIX half makes as separate calls), every
// disk that a power cut could leave there is built and checked once, as are
// the messages that the next run appends on it. The figures come from the
// test's own game and the old message files it starts from, never from the
// program's functions:
//   - the index counts the old messages, or the old ones and all eleven new;
//   - no old entry and no byte of an old text changed;
//   - every counted new entry goes to the next race of the ranking, points
//     right after the text before it, and that text holds exactly the bytes
//     of the message;
//   - the next run ends normally and leaves what the image counted, and its
//     own eleven messages after it, under the same rules.
#include "support/build_kind.h"
#include "support/job_runner.h"
#include "support/memory_console.h"
#include "support/memory_files.h"
#include "support/message_promise.h"
#include "support/power_cut_images.h"
#include "support/ring_game.h"
#include "support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace talmira::test {
namespace {

const std::string gameDirectory = "/game";
const std::string indexPath = gameDirectory + "/messpnt.ext";
const std::string textsPath = gameDirectory + "/mess.ext";
constexpr int16_t turn = 77;
constexpr size_t entryLength = 8;

// Under the sanitizers a run costs many times as long: the random subsets of
// a file's writes are left out, and the next run is made on every fourth
// image only; every image is still checked itself.
constexpr size_t sanitizedRandomSubsets = 0;
constexpr size_t sanitizedNextRunShare = 4;

// What the message files hold at the start: nothing, or the messages of two
// earlier turns with their entries in the order written, or with the first
// and the last entry swapped, so that the last entry is not the one whose
// text ends last.
enum class OldMessages { none, inOrder, outOfOrder };

// The messages of two earlier turns, each as the job appends them, and a
// score log of the last one.
void addOldMessages(DiskImage& disk, OldMessages order) {
  CountedMessages old;
  for (int16_t earlier : {int16_t{turn - 2}, int16_t{turn - 1}}) {
    const std::string message = ringGameMessage(earlier);
    for (int16_t race : ringGameRanking()) {
      old.entries += word(race) + longWord(static_cast<int32_t>(old.texts.size() + 1)) +
                     word(static_cast<int32_t>(message.size()));
      old.texts += message;
      ++old.count;
    }
  }
  if (order == OldMessages::outOfOrder) {
    const size_t last = old.entries.size() - entryLength;
    const std::string first = old.entries.substr(0, entryLength);
    old.entries.replace(0, entryLength, old.entries, last, entryLength);
    old.entries.replace(last, entryLength, first);
  }
  disk.files[indexPath] = word(old.count) + old.entries;
  disk.files[textsPath] = old.texts;
  disk.files[gameDirectory + "/talmira.log"] = "\r\nTurno 76\r\n\r\nthe last turn's scores\r\n";
}

DiskImage startDisk(OldMessages old) {
  DiskImage disk;
  disk.directories.insert(gameDirectory);
  for (const auto& [name, bytes] : ringGameFiles(turn))
    disk.files[gameDirectory + "/" + name] = bytes;
  if (old != OldMessages::none) addOldMessages(disk, old);
  return disk;
}

std::string fileOn(const DiskImage& disk, const std::string& path) {
  auto found = disk.files.find(path);
  return found == disk.files.end() ? "" : found->second;
}

CountedMessages countedAtStart(const DiskImage& start) {
  return countedMessages(fileOn(start, indexPath), fileOn(start, textsPath));
}

// The messages that the job appends.
const NewMessages& jobMessages() {
  static const NewMessages messages{ringGameRanking(), ringGameMessage(turn)};
  return messages;
}

// The exit status of a job on the disk, which it leaves in memory.
int runJob(DiskImage disk, const std::string& flushesIgnoredFor = "") {
  loadMemoryDisk(std::move(disk));
  memoryFiles().flushesIgnoredFor = flushesIgnoredFor;
  memoryConsole() = {};
  return runJobInProcess(gameDirectory);
}

std::string withThousands(size_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

struct Violation {
  std::string invariant;
  size_t crashPoint = 0;  // from 1
  uint32_t call = 0;      // the file call after which the power went
  std::string image;
};

struct Enumeration {
  size_t crashPoints = 0;
  size_t images = 0;
  uint32_t countWriteCall = 0;  // the call that wrote the new count
  std::vector<Violation> violations;
};

// A file as the image left it: "" where its name was lost.
std::string fileOn(const DiskImage& start, const PowerCutImage& image, const std::string& path) {
  auto found = image.files.find(path);
  if (found == image.files.end()) return fileOn(start, path);
  return found->second.value_or("");
}

// A file as the run left it on the disk in memory.
std::string fileInMemory(const std::string& path) {
  const auto& files = memoryFiles().files;
  auto found = files.find(path);
  return found == files.end() ? "" : found->second.bytes;
}

// Checks an image and, with `runNext`, the next run on it; "" when they keep
// the invariants.
std::string checkImage(const DiskImage& start, const CountedMessages& before,
                       const PowerCutImage& image, bool runNext) {
  CountedMessages counted;
  std::string broken =
      brokenMessagePromise(before, jobMessages(), fileOn(start, image, indexPath),
                           fileOn(start, image, textsPath), Append::mayFail, counted);
  if (!broken.empty() || !runNext) return broken;
  if (runJob(diskAfter(start, image)) != 0) {
    return "the next run did not end normally: " + memoryConsole().output;
  }
  CountedMessages appended;
  broken = brokenMessagePromise(counted, jobMessages(), fileInMemory(indexPath),
                                fileInMemory(textsPath), Append::mustHappen, appended);
  return broken.empty() ? "" : "after the next run, " + broken;
}

Enumeration enumeratePowerCuts(const DiskImage& start, uint64_t seed,
                               const std::string& flushesIgnoredFor) {
  EXPECT_EQ(runJob(start, flushesIgnoredFor), 0) << memoryConsole().output;
  const std::vector<JournalEntry> journal = memoryFiles().journal;
  const uint32_t calls = memoryFiles().calls;

  PowerCutLimits limits;
  if (sanitizedBuild) limits.randomSubsets = sanitizedRandomSubsets;
  Enumeration enumeration;
  for (const JournalEntry& entry : journal) {
    if (entry.kind == JournalKind::write && entry.path == indexPath && entry.offset == 0) {
      enumeration.countWriteCall = entry.call;
    }
  }
  const CountedMessages before = countedAtStart(start);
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
      for (const PowerCutImage& image :
           newPowerCutImages(start, journal, entries + 1, seed, seen, limits)) {
        ++enumeration.images;
        bool runNext = !sanitizedBuild || enumeration.images % sanitizedNextRunShare == 0;
        std::string broken = checkImage(start, before, image, runNext);
        if (!broken.empty()) {
          enumeration.violations.push_back({broken, enumeration.crashPoints, call, image.how});
        }
      }
    }
  }
  return enumeration;
}

// The seed of the random subsets: TALMIRA_POWER_CUT_SEED, or 1.
uint64_t seedOfThisRun() {
  const char* given = std::getenv("TALMIRA_POWER_CUT_SEED");
  return given != nullptr && *given != '\0' ? std::strtoull(given, nullptr, 10) : 1;
}

void report(const std::string& what, const Enumeration& enumeration, uint64_t seed) {
  std::cout << what << ": " << withThousands(enumeration.crashPoints) << " crash points, "
            << withThousands(enumeration.images) << " images (seed " << seed << ")";
  if (sanitizedBuild) {
    std::cout << "; reduced for the sanitizers: " << sanitizedRandomSubsets
              << " random subsets of a file's writes where the normal build takes 64, and the next"
              << " run on one image in " << sanitizedNextRunShare;
  }
  std::cout << "\n";
}

void expectEveryImageHolds(OldMessages old, const std::string& what) {
  const uint64_t seed = seedOfThisRun();
  Enumeration enumeration = enumeratePowerCuts(startDisk(old), seed, "");
  report(what, enumeration, seed);
  EXPECT_GT(enumeration.images, enumeration.crashPoints / 8);
  for (size_t shown = 0; shown < enumeration.violations.size() && shown < 10; ++shown) {
    const Violation& v = enumeration.violations[shown];
    ADD_FAILURE() << v.invariant << "\n  seed " << seed << ", crash point " << v.crashPoint
                  << " (after file call " << v.call << ")\n  image: " << v.image;
  }
  EXPECT_EQ(enumeration.violations.size(), 0u);
}

TEST(PowerCutJob, OnADirectoryWithMessages) {
  expectEveryImageHolds(OldMessages::inOrder, "a job on two turns' messages");
}

TEST(PowerCutJob, OnAnIndexOutOfOrder) {
  expectEveryImageHolds(OldMessages::outOfOrder,
                        "a job on two turns' messages, the first and last entry swapped");
}

TEST(PowerCutJob, OnADirectoryWithoutMessageFilesOrLog) {
  expectEveryImageHolds(OldMessages::none, "a job on a directory without message files or log");
}

// With the flush of mess.ext dropped, the count can reach the disk before
// the texts it counts: the enumeration finds exactly that, and only once
// the new count has been written. A check of the check, whose code is the
// same in every build: the sanitizer build leaves it to the normal one.
TEST(PowerCutJob, FindsTheTextFlushDroppedBeforeTheCount) {
  if (sanitizedBuild) GTEST_SKIP() << "the check of the check runs in the normal build";
  const uint64_t seed = seedOfThisRun();
  Enumeration enumeration = enumeratePowerCuts(startDisk(OldMessages::inOrder), seed, "mess.ext");
  report("the same job with the flush of mess.ext dropped", enumeration, seed);
  ASSERT_GT(enumeration.countWriteCall, 0u);
  ASSERT_FALSE(enumeration.violations.empty());
  std::cout << withThousands(enumeration.violations.size()) << " images break the invariants,"
            << " the first at crash point " << enumeration.violations.front().crashPoint
            << " (after file call " << enumeration.violations.front().call
            << "); the new count was written by file call " << enumeration.countWriteCall << "\n";
  for (const Violation& v : enumeration.violations) {
    EXPECT_TRUE(v.invariant == "a counted entry's text is not on the disk" ||
                v.invariant == "after the next run, a counted entry's text is not on the disk")
        << v.invariant << " at crash point " << v.crashPoint << ": " << v.image;
    EXPECT_GE(v.call, enumeration.countWriteCall) << v.invariant << ": " << v.image;
  }
}

}  // namespace
}  // namespace talmira::test
