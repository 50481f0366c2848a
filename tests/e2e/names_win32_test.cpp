// What Windows adds to naming a data directory, through the built program:
// drives, devices, long paths, names beyond ASCII, network shares, and a
// file that another process holds without sharing.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/ascii_case.h"
#include "game_fixture.h"
#include "support/wide_text.h"

namespace talmira::test {
namespace {

Game oneRace() {
  Game game;
  game.names[0] = "Ashvari";
  game.active[0] = 1;
  return game;
}

TEST(WindowsNames, RefusedDirectoriesReportAtTheFirstOpen) {
  const TempDir dir;
  struct Case {
    const char* argument;
    const char* report;
  };
  const Case cases[] = {
      // An open on a drive that is not there would say "path not found".
      {"Q:\\NOWHERE", "Device unavailable"},
      {"Q:", "Device unavailable"},
      // No option, and no device: a name the system forbids.
      {"/?", "Bad file name"},
      {"CON", "Bad file name"},
      {"GAME\\NUL.TXT", "Bad file name"},
      {"GAME.", "Bad file name"},
      {"GAME \\X", "Bad file name"},
      // Not the version: a name ending in a blank, which Windows takes for another.
      {"--version ", "Bad file name"},
      {"A<B", "Bad file name"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..", "Bad file name"},
      // The device words of the host's own system, as on every system.
      {"LPT1:", "Bad file mode"},
      {"PIPE:X", "Device unavailable"},
      {"\\\\NO-SUCH-SERVER\\SHARE", "Path not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const RunResult result = runTalmira({c.argument}, dir.path);
    EXPECT_EQ(lastReport(result),
              std::string(c.report) + " in module TALMIRA  at address 0003:0001");
    EXPECT_EQ(result.exitStatus, 1);
  }
}

TEST(WindowsNames, DrivesAndLongAndForeignNamesReachTheirFiles) {
  const TempDir dir;
  std::string deep = dir.path;
  for (int i = 0; i < 5; ++i) {
    deep += "\\" + std::string(60, static_cast<char>('a' + i));
    makeDirectory(deep);
  }
  ASSERT_GT(deep.size(), 300u);
  const std::string foreign = dir.at("M\xC3\xBCren \xE2\x82\xAC");
  makeDirectory(foreign);
  for (const std::string& directory : {deep, foreign}) {
    SCOPED_TRACE(directory);
    writeGame(directory, oneRace());
    const RunResult result = runTalmira({directory});
    EXPECT_EQ(result.exitStatus, 0) << result.out;
    // The title block holds the directory as UTF-8, its ASCII letters upper-cased.
    const std::string shown = upperCased(directory + "\\");
    EXPECT_NE(result.out.find(shown + "\r\n"), std::string::npos) << result.out;
    EXPECT_EQ(fileSize(directory + "\\talmira.log"), 13 + 29);
    EXPECT_EQ(readFileBytes(directory + "\\messpnt.ext").substr(0, 2), word(1));
  }
  // A drive and a name without a root: under that drive's current directory.
  makeDirectory(dir.at("game"));
  writeGame(dir.at("game"), oneRace());
  const RunResult result = runTalmira({dir.path.substr(0, 2) + "game"}, dir.path);
  EXPECT_EQ(result.exitStatus, 0) << result.out;
  EXPECT_EQ(readFileBytes(dir.at("game\\messpnt.ext")).substr(0, 2), word(1));
}

TEST(WindowsNames, AFileHeldWithoutSharingIsPermissionDenied) {
  const TempDir dir;
  writeGame(dir.path, oneRace());
  writeFileBytes(dir.at("mess.ext"), "");
  // This test process is the other process: it holds the texts open and
  // lets no one else in.
  const std::wstring texts = wideText("\\\\?\\" + dir.at("mess.ext"));
  HANDLE held = CreateFileW(texts.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RunResult result = runTalmira({dir.path});
  CloseHandle(held);
  EXPECT_EQ(lastReport(result), "Permission denied in module TALMIRA  at address 0007:0002");
  EXPECT_EQ(result.exitStatus, 1);
  // The log was written before; the index, opened first, announces nothing.
  EXPECT_EQ(fileSize(dir.at("talmira.log")), 13 + 29);
  EXPECT_EQ(fileSize(dir.at("messpnt.ext")), 0);
}

}  // namespace
}  // namespace talmira::test
