// The file layer on the half of the platform that this program links: the
// same tests run on the POSIX half and on the in-memory one.
#include "file_layer_fixture.h"

#include <string>

namespace talmira::test {
namespace {

using RecordFiles = FileHalfTest;

TEST_P(RecordFiles, MissingFileIsCreatedEmptyAndReadsAsZeros) {
  openBinary(pathOf("race.nm"), 1);
  uint8_t field[20];
  std::fill(std::begin(field), std::end(field), 0xAA);
  readField(1, field, sizeof field);
  EXPECT_EQ(asText(field, sizeof field), std::string(20, '\0'));
  closeFiles(1);
  EXPECT_TRUE(exists("race.nm"));
  EXPECT_EQ(readBytes("race.nm"), "");
}

TEST_P(RecordFiles, ReadPastTheEndFillsZerosAndStaysAtTheEnd) {
  writeBytes("f", std::string(20, '-') + "abcde");
  openBinary(pathOf("f"), 1);
  seekTo(1, 21);
  uint8_t field[20];
  readField(1, field, sizeof field);
  EXPECT_EQ(asText(field, sizeof field), "abcde" + std::string(15, '\0'));
  readField(1, field, sizeof field);
  EXPECT_EQ(asText(field, sizeof field), std::string(20, '\0'));
  // The position is the end of the file, so a write now appends.
  writeText(1, "XY");
  closeFiles(1);
  EXPECT_EQ(readBytes("f"), std::string(20, '-') + "abcdeXY");
}

TEST_P(RecordFiles, PositionsAreOneBasedAndKeptAfterTransfers) {
  writeBytes("f", "0123456789");
  openBinary(pathOf("f"), 1);
  uint8_t two[2];
  readFieldAt(1, 4, two, 2);
  EXPECT_EQ(asText(two, 2), "34");
  readField(1, two, 2);
  EXPECT_EQ(asText(two, 2), "56");
  writeFieldAt(1, 1, reinterpret_cast<const uint8_t*>("ab"), 2);
  writeField(1, reinterpret_cast<const uint8_t*>("cd"), 2);
  closeFiles(1);
  EXPECT_EQ(readBytes("f"), "abcd456789");
}

TEST_P(RecordFiles, SeekBeyondTheEndThenWriteExtendsWithZeros) {
  writeBytes("f", "ab");
  openBinary(pathOf("f"), 1);
  seekTo(1, 6);
  uint8_t field[3] = {1, 1, 1};
  readField(1, field, 3);
  EXPECT_EQ(asText(field, 3), std::string(3, '\0'));
  writeText(1, "xyz");
  closeFiles(1);
  EXPECT_EQ(readBytes("f"), std::string("ab\0\0\0xyz", 8));
}

TEST_P(RecordFiles, PositionsBelowOneAreRefused) {
  openBinary(pathOf("f"), 1);
  uint8_t field[1];
  EXPECT_EQ(failureOf([] { seekTo(1, 0); }), "Bad record number");
  EXPECT_EQ(failureOf([] { seekTo(1, -1); }), "Bad record number");
  EXPECT_EQ(failureOf([&] { readFieldAt(1, 0, field, 1); }), "Bad record number");
  EXPECT_EQ(failureOf([&] { writeFieldAt(1, -5, field, 1); }), "Bad record number");
  // The position is judged first, even on a slot that is not open.
  EXPECT_EQ(failureOf([&] { readFieldAt(9, 0, field, 1); }), "Bad record number");
  EXPECT_EQ(failureOf([&] { readFieldAt(9, 1, field, 1); }), "Bad file name or number");
}

TEST_P(RecordFiles, EmptyTextWritesNothingAndKeepsThePosition) {
  writeBytes("f", "abcdef");
  openBinary(pathOf("f"), 1);
  seekTo(1, 2);
  writeText(1, "");
  writeText(1, "XYZ");
  writeText(1, "!");
  closeFiles(1);
  EXPECT_EQ(readBytes("f"), "aXYZ!f");
  EXPECT_EQ(writesMade(), 2);
}

TEST_P(RecordFiles, ReadOnlyFileIsReadAndRefusesTheFirstWrite) {
  writeBytes("locked", "data");
  makeReadOnly("locked");
  openBinary(pathOf("locked"), 1);
  uint8_t field[4];
  readField(1, field, 4);
  EXPECT_EQ(asText(field, 4), "data");
  EXPECT_EQ(failureOf([] { writeText(1, "x"); }), "Path/File access error");
  // The file stays open after a refused write.
  readFieldAt(1, 1, field, 1);
  EXPECT_EQ(field[0], 'd');
}

TEST_P(RecordFiles, Slots) {
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("f"), 0); }), "Bad file name or number");
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("f"), 256); }), "Bad file name or number");
  EXPECT_EQ(failureOf([&] { openOutput(pathOf("f"), -1); }), "Bad file name or number");
  EXPECT_EQ(failureOf([] { seekTo(3, 1); }), "Bad file name or number");
  EXPECT_EQ(failureOf([] { writeText(3, "x"); }), "Bad file name or number");
  EXPECT_EQ(failureOf([] { closeFiles(3); }), "");
  EXPECT_EQ(failureOf([] { closeFiles(0, 300); }), "Bad file name or number");

  openBinary(pathOf("f"), 255);
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("g"), 255); }), "File already open");
  // Two slots may hold one file for binary access.
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("f"), 1); }), "");
  // Output refuses a name open in any slot, whatever its letter case.
  EXPECT_EQ(failureOf([&] { openOutput(pathOf("F"), 2); }), "File already open");
  EXPECT_FALSE(exists("F"));

  openOutput(pathOf("log"), 3);
  uint8_t field[1];
  EXPECT_EQ(failureOf([&] { readField(3, field, 1); }), "Bad file mode");
  EXPECT_EQ(failureOf([] { writeText(3, "x"); }), "Bad file mode");
  EXPECT_EQ(failureOf([] { writeOutput(1, "x"); }), "Bad file mode");
}

TEST_P(RecordFiles, OutputIsBufferedAndReplacesTheOldContent) {
  writeBytes("log", std::string(2000, 'o'));
  openOutput(pathOf("log"), 1);
  // Opening cuts nothing yet: a log that cannot be written keeps what it held.
  EXPECT_EQ(readBytes("log").size(), 2000u);
  writeOutput(1, std::string(512, 'a'));
  EXPECT_EQ(readBytes("log").size(), 2000u);
  writeOutput(1, "b");
  EXPECT_EQ(readBytes("log"), std::string(512, 'a'));
  closeFiles(1);
  EXPECT_EQ(readBytes("log"), std::string(512, 'a') + "b");

  openOutput(pathOf("log"), 1);
  closeFiles(1);
  EXPECT_EQ(readBytes("log"), "");
}

// A file that the caller excludes is known by its identity, whatever name
// reaches it: its open fails as a refused one, the slot is freed, and the
// file keeps its bytes. Any other file opens.
TEST_P(RecordFiles, AnExcludedFileIsRefusedAtItsOpen) {
  writeBytes("pdata.hst", "planets");
  writeBytes("other", "old");
  openBinaryForReading(pathOf("pdata.hst"), 1);
  const FileIdentity read[] = {fileIdentityAt(1)};
  closeFiles(1);
  EXPECT_EQ(failureOf([&] { openOutput(pathOf("PDATA.HST"), 1, read); }), "Path/File access error");
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("pdata.hst"), 2, read); }), "Path/File access error");
  EXPECT_EQ(readBytes("pdata.hst"), "planets");
  EXPECT_EQ(failureOf([&] { openOutput(pathOf("other"), 1, read); }), "");
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("new"), 2, read); }), "");
  closeFiles(1, 2);
  EXPECT_EQ(readBytes("other"), "");
  EXPECT_TRUE(exists("new"));
}

TEST_P(RecordFiles, ADirectoryIsNoFile) {
  makeDirectory("race.nm");
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("race.nm"), 1); }), "Path/File access error");
  EXPECT_EQ(failureOf([&] { openOutput(pathOf("race.nm"), 1); }), "Path/File access error");
}

// A write that the disk cannot take closes the file before the failure is
// raised; what was written before stays.
TEST_P(RecordFiles, AFullDiskClosesTheFile) {
  writeBytes("f", "abcd");
  openBinary(pathOf("f"), 2);
  writeText(2, "AB");
  fillDisk();
  seekTo(2, 5);
  EXPECT_EQ(failureOf([] { writeText(2, "zz"); }), "Disk full");
  EXPECT_EQ(failureOf([] { seekTo(2, 1); }), "Bad file name or number");
  EXPECT_EQ(readBytes("f"), "ABcd");
  EXPECT_EQ(failureOf([&] { openBinary(pathOf("f"), 2); }), "");
}

TEST_P(RecordFiles, DeviceWordsDrivesAndBadNames) {
  struct Case {
    std::string name;
    const char* message;
  };
  const Case cases[] = {
      {"", "Bad file name or number"},
      {"KYBD:x", "Bad file mode"},
      {"scrn:", "Bad file mode"},
      {"Cons:\\a", "Bad file mode"},
      {"LPT1:\\RACE.NM", "Bad file mode"},
      {"lpt2:", "Bad file mode"},
      {"LPT3:", "Bad file mode"},
      {"COM1:\\x", "Bad file name"},
      {"com2:", "Bad file name"},
      {"PIPE:", "Device unavailable"},
      {"C:\\GAMES\\race.nm", "Device unavailable"},
      {"a:", "Device unavailable"},
      {"/..", "Bad file name"},
      {"/tmp/../../race.nm", "Bad file name"},
      {"/tmp/" + std::string(256, 'n'), "Bad file name"},
      {"/no-such-directory-here/race.nm", "Path not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { openBinary(c.name, 1); }), c.message) << c.name;
    closeFiles(1);
  }
  std::string deep;
  for (int i = 0; i < 20; ++i) deep += "/" + std::string(250, 'd');
  EXPECT_EQ(failureOf([&] { openBinary(deep, 1); }), "Bad file name");
}

TEST_P(RecordFiles, NamesAreMatchedIgnoringLetterCase) {
  makeDirectory("Game");
  writeBytes("Game/RACE.NM", "upper");
  openBinary(pathOf("GAME") + "\\race.nm", 1);
  uint8_t field[5];
  readField(1, field, 5);
  EXPECT_EQ(asText(field, 5), "upper");
  closeFiles(1);

  // Each step below stands for a run of its own: a run lists a directory
  // at most once, so files made between its opens are not looked for.
  startFileRun();
  // The exact spelling wins over another case.
  writeBytes("Game/race.nm", "lower");
  openBinary(pathOf("Game") + "/race.nm", 1);
  readField(1, field, 5);
  EXPECT_EQ(asText(field, 5), "lower");
  closeFiles(1);

  // Of several other spellings, the first in byte order.
  startFileRun();
  writeBytes("Game/Gen.HST", "first");
  writeBytes("Game/gEN.hst", "later");
  openBinary(pathOf("game") + "/gen.hst", 1);
  readField(1, field, 5);
  EXPECT_EQ(asText(field, 5), "first");
  closeFiles(1);

  // A missing file is created with the spelling given, in the matched directory.
  startFileRun();
  openBinary(pathOf("GAME") + "/xyplan.dat", 1);
  closeFiles(1);
  EXPECT_TRUE(exists("Game/xyplan.dat"));
  EXPECT_FALSE(exists("GAME"));
}

TEST_P(RecordFiles, RelativeNamesGoUnderTheWorkingDirectory) {
  enterDirectory();
  openBinary(".\\sub\\..\\rel.dat", 1);
  closeFiles(1);
  leaveDirectory();
  EXPECT_TRUE(exists("rel.dat"));
}

INSTANTIATE_TEST_SUITE_P(FileHalves, RecordFiles, ::testing::Values(std::string(linkedFileHalf())),
                         nameOfHalf);

}  // namespace
}  // namespace talmira::test
