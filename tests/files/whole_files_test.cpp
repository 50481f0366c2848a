// The file layer's pieces that the standings tool stands on, on both halves of the platform's
// files: the open that never creates, the whole-file read and replacement and the lock file, and
// the failure that names its file and the system's reason.
#include "files/whole_files.h"
#include "files/file_layer_fixture.h"
#include "files/file_locks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace talmira::test {
namespace {

using WholeFiles = FileHalfTest;

// The failure's path and reason, "" when none is raised.
template <typename Step>
std::string namedFailureOf(Step step) {
  try {
    step();
  } catch (const RunFailure& failure) {
    return failure.path + ": " + (failure.reason != nullptr ? failure.reason : "(none)");
  }
  return "";
}

TEST_P(WholeFiles, AnOpenThatNeverCreatesReadsAMissingFileAsZerosAndLeavesItMissing) {
  openBinaryIfPresent(pathOf("race.nm"), 1);
  uint8_t field[4] = {1, 2, 3, 4};
  readFieldAt(1, 331, field, sizeof field);
  closeFiles(1);
  EXPECT_EQ(std::string(field, field + 4), std::string(4, '\0'));
  EXPECT_FALSE(exists("race.nm"));

  writeBytes("gen.hst", "abc");
  openBinaryIfPresent(pathOf("gen.hst"), 1);
  uint8_t bytes[4] = {9, 9, 9, 9};
  readFieldAt(1, 2, bytes, sizeof bytes);
  closeFiles(1);
  EXPECT_EQ(std::string(bytes, bytes + 4), std::string("bc\0\0", 4));
}

TEST_P(WholeFiles, AFailedOpenNamesItsFileAndTheSystemsReason) {
  makeDirectory("pdata.hst");
  EXPECT_EQ(namedFailureOf([&] { openBinaryIfPresent(pathOf("pdata.hst"), 1); }),
            pathOf("pdata.hst") + ": Is a directory");
  EXPECT_EQ(
      namedFailureOf([&] { openBinaryIfPresent(pathOf("gone/pdata.hst"), 1); }),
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
  const uint32_t limit = lockWaitLimit;
  lockWaitLimit = 50;
  EXPECT_EQ(namedFailureOf([&] { takeLockFile(pathOf("h.csv.lock"), "no locks"); }),
            pathOf("h.csv.lock") + ": The file is in use by another program");
  lockWaitLimit = limit;
  closeFile(held);
  closeFile(takeLockFile(pathOf("h.csv.lock"), "no locks"));
}

INSTANTIATE_TEST_SUITE_P(FileHalves, WholeFiles, ::testing::Values(std::string(linkedFileHalf())),
                         nameOfHalf);

}  // namespace
}  // namespace talmira::test
