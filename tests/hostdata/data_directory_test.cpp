/*
 * Checks how the words of a command line become the data directory and how a file name is joined
 * to it. Both tests go through resolve, which reads the argument and resolves it in one step.
 */
#include "hostdata/data_directory.h"

#include <gtest/gtest.h>

#include <vector>

namespace talmira {
namespace {

DataDirectory resolve(const std::vector<const char*>& words) {
  return resolveDataDirectory(readCommandArgument({words.begin(), words.end()}));
}

TEST(DataDirectory, FromTheCommandArgument) {
  struct Case {
    std::vector<const char*> words;
    const char* text;
    const char* spelling;
  };
  // No words, or blanks alone, give the current directory. A backslash is added unless the last
  // character is one already, so C:/GAMES/ still gets it, and bytes beyond ASCII such as E9 keep
  // their value in the capitals.
  const Case cases[] = {
      {{}, ".\\", ".\\"},
      {{"   "}, ".\\", ".\\"},
      {{"c:\\games"}, "C:\\GAMES\\", "c:\\games\\"},
      {{"C:\\GAMES\\"}, "C:\\GAMES\\", "C:\\GAMES\\"},
      {{"A:"}, "A:\\", "A:\\"},
      {{"C:/GAMES/"}, "C:/GAMES/\\", "C:/GAMES/\\"},
      {{"/srv/Game 1 "}, "/SRV/GAME 1 \\", "/srv/Game 1 \\"},
      {{"/srv/my", "game"}, "/SRV/MY GAME\\", "/srv/my game\\"},
      {{"  lead"}, "LEAD\\", "lead\\"},
      {{"\tx"}, "\tX\\", "\tx\\"},
      {{"/?"}, "/?\\", "/?\\"},
      {{"/a\rtail"}, "/A\\", "/a\\"},
      {{"\xE9t\xE9"}, "\xE9T\xE9\\", "\xE9t\xE9\\"},
  };
  for (const Case& c : cases) {
    DataDirectory directory = resolve(c.words);
    EXPECT_EQ(directory.text, c.text);
    EXPECT_EQ(directory.spelling, c.spelling);
  }
}

TEST(DataDirectory, FilePathsFollowTheDirectoryDirectly) {
  DataDirectory directory = resolve({"/srv/Game"});
  // The path takes the spelling as typed, not the text in capitals.
  EXPECT_EQ(dataFilePath(directory, "race.nm"), "/srv/Game\\race.nm");
  EXPECT_EQ(dataFilePath(resolve({}), "race.nm"), ".\\race.nm");
}

}  // namespace
}  // namespace talmira
