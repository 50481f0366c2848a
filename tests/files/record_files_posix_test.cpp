// The file layer on what only the POSIX half has: sparse files of any size,
// and the listings that letter-case matching makes.
#include "file_layer_fixture.h"
#include "injected_faults.h"
#include "platform/posix_calls.h"

#include <filesystem>
#include <string>

namespace talmira::test {
namespace {

using RecordFilesOnPosix = FileLayerTest;

TEST_F(RecordFilesOnPosix, ATransferEndingBeyondTwoGigabytesIsRefusedAfterItsBytes) {
  openBinary(pathOf("big"), 1);
  seekTo(1, 2147483647);
  writeText(1, "a");
  EXPECT_EQ(failureOf([] { writeText(1, "b"); }), "Bad record number");
  closeFiles(1);
  EXPECT_EQ(std::filesystem::file_size(pathOf("big")), 2147483648u);
}

int listingsMade = 0;
DIR* countedOpendir(const char* path) {
  ++listingsMade;
  return realPosixCalls.opendir(path);
}

// A run finds its directory once and lists it once, however many of its
// files are spelled otherwise; an exact spelling costs no listing at all.
TEST_F(RecordFilesOnPosix, ARunListsADirectoryOnce) {
  makeDirectory("Game");
  for (const char* name : {"RACE.NM", "GEN.HST", "NEXTTURN.HST"}) {
    writeBytes(std::string("Game/") + name, name);
  }
  posixCalls.opendir = countedOpendir;
  listingsMade = 0;
  const std::pair<std::string, std::string> opens[] = {
      {"race.nm", "RACE.NM"}, {"gen.hst", "GEN.HST"}, {"nextturn.hst", "NEXTTURN.HST"}};
  for (const auto& [name, onDisk] : opens) {
    openBinary(pathOf("GAME") + "/" + name, 1);
    uint8_t field[20] = {};
    readField(1, field, 20);
    EXPECT_EQ(asText(field, onDisk.size()), onDisk);
    closeFiles(1);
  }
  // The test directory, for "GAME", and Game itself.
  EXPECT_EQ(listingsMade, 2);
  startFileRun();
  listingsMade = 0;
  openBinary(pathOf("Game") + "/RACE.NM", 1);
  closeFiles(1);
  EXPECT_EQ(listingsMade, 0);
}

}  // namespace
}  // namespace talmira::test
