// The file layer's pieces that the standings tool stands on, on both halves of the platform's
// files: the open that never creates, a directory spelled as it stands on disk, the whole-file
// read and replacement and the lock file, and the failure that names its file and the system's
// reason.
#include "files/whole_files.h"
#include "files/file_layer_fixture.h"
#include "support/lock_wait.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace talmira::test {
namespace {

using WholeFiles = FileHalfTest;

// The failure's path and reason, "" when none is raised.
template <typename Step>
std::string namedFailureOf(Step step) {
  try {
    step();
  } catch (const RunFailure& failure) {
    // A failure may carry no reason, and a null pointer must not be appended to a string.
    return failure.path + ": " + (failure.reason != nullptr ? failure.reason : "(none)");
  }
  return "";
}

TEST_P(WholeFiles, AnOpenThatNeverCreatesRefusesAMissingFileAndLeavesItMissing) {
  EXPECT_EQ(namedFailureOf([&] { openBinaryExisting(pathOf("race.nm"), 1); }),
            pathOf("race.nm") + ": No such file or directory");
  EXPECT_FALSE(exists("race.nm"));

  // The refusal left the slot free; a read past the end gives zeros.
  writeBytes("gen.hst", "abc");
  openBinaryExisting(pathOf("gen.hst"), 1);
  uint8_t bytes[4] = {9, 9, 9, 9};
  readFieldAt(1, 2, bytes, sizeof bytes);
  closeFiles(1);
  EXPECT_EQ(std::string(bytes, bytes + 4), std::string("bc\0\0", 4));
}

// A directory is spelled as openFile finds it: the exact spelling where it is there, else the
// first entry in byte order that matches ignoring letter case; the file's own name as given.
TEST_P(WholeFiles, ADirectoryIsSpelledAsItStandsOnDisk) {
  makeDirectory("Game1");
  makeDirectory("Game1/Turns");
  const std::pair<std::string, std::string> cases[] = {{"GAME1/x.csv", "Game1/x.csv"},
                                                       {"game1/TURNS/X.CSV", "Game1/Turns/X.CSV"},
                                                       {"Game1/x.csv", "Game1/x.csv"}};
  for (const auto& [typed, found] : cases) {
    std::string spelled;
    EXPECT_EQ(spellDirectoryOnDisk(pathOf(typed), spelled), OsFault::none) << typed;
    EXPECT_EQ(spelled, pathOf(found)) << typed;
  }
  std::string spelled = "left";
  EXPECT_EQ(spellDirectoryOnDisk(pathOf("gone/x.csv"), spelled), OsFault::pathNotFound);
  EXPECT_EQ(spelled, "left");

  startCase();
  for (const char* name : {"game1", "GAME1", "Game1"}) makeDirectory(name);
  for (const auto& [typed, found] :
       {std::pair<std::string, std::string>{"Game1/x", "Game1/x"}, {"gAME1/x", "GAME1/x"}}) {
    EXPECT_EQ(spellDirectoryOnDisk(pathOf(typed), spelled), OsFault::none) << typed;
    EXPECT_EQ(spelled, pathOf(found)) << typed;
  }
}

TEST_P(WholeFiles, AFailedOpenNamesItsFileAndTheSystemsReason) {
  makeDirectory("pdata.hst");
  EXPECT_EQ(namedFailureOf([&] { openBinaryExisting(pathOf("pdata.hst"), 1); }),
            pathOf("pdata.hst") + ": Is a directory");
  EXPECT_EQ(
      namedFailureOf([&] { openBinaryExisting(pathOf("gone/pdata.hst"), 1); }),
      pathOf("gone/pdata.hst") + ": A directory on the way does not exist or is no directory");
  std::string bytes;
  EXPECT_EQ(namedFailureOf([&] { readWholeFile(pathOf("pdata.hst"), bytes); }),
            pathOf("pdata.hst") + ": Is a directory");
}

// Replaces the file at `name` alone.
void replaceOne(const std::string& path, std::string_view bytes) {
  const WholeFileWrite write[] = {{path, bytes}};
  replaceWholeFiles(write);
}

TEST_P(WholeFiles, AReplacementLandsWholeAndLeavesNoNewFile) {
  std::string bytes = "left";
  EXPECT_FALSE(readWholeFile(pathOf("h.csv"), bytes));
  EXPECT_EQ(bytes, "");
  replaceOne(pathOf("h.csv"), "first");
  writeBytes("h.csv.new", "left by a run that was stopped");
  replaceOne(pathOf("h.csv"), "second, longer");
  EXPECT_TRUE(readWholeFile(pathOf("h.csv"), bytes));
  EXPECT_EQ(bytes, "second, longer");
  EXPECT_FALSE(exists("h.csv.new"));
}

// The second file cannot be written: the first, already written beside its place, is not put
// in it, and neither new file stays.
TEST_P(WholeFiles, NoFileIsReplacedUntilEveryOneIsWritten) {
  writeBytes("h.csv", "old history");
  const WholeFileWrite writes[] = {{pathOf("h.csv"), "new history"},
                                   {pathOf("gone/page.html"), "new page"}};
  EXPECT_EQ(
      namedFailureOf([&] { replaceWholeFiles(writes); }),
      pathOf("gone/page.html.new") + ": A directory on the way does not exist or is no directory");
  EXPECT_EQ(readBytes("h.csv"), "old history");
  EXPECT_FALSE(exists("h.csv.new"));
}

TEST_P(WholeFiles, ALockFileIsCreatedOnceAndHeldAgainstAnother) {
  const OsFile held = takeLockFile(pathOf("h.csv.lock"), "no locks");
  EXPECT_EQ(readBytes("h.csv.lock"), "");
  {
    const ShorterLockWait shorter(std::chrono::milliseconds(50));
    EXPECT_EQ(namedFailureOf([&] { takeLockFile(pathOf("h.csv.lock"), "no locks"); }),
              pathOf("h.csv.lock") + ": The file is in use by another program");
  }
  closeFile(held);
  closeFile(takeLockFile(pathOf("h.csv.lock"), "no locks"));
}

// The single parameter is the name of the linked half, so a program runs these tests once, for the
// half it was built with.
INSTANTIATE_TEST_SUITE_P(FileHalves, WholeFiles, ::testing::Values(std::string(linkedFileHalf())),
                         nameOfHalf);

}  // namespace
}  // namespace talmira::test
