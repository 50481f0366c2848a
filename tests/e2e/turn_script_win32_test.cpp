// The turn script for cmd.exe, examples/turn.cmd, run by the system's cmd.exe (Wine's, under
// Wine) with the built programs on the PATH; the host's turn writes the sample game into the
// folder. A folder's name with blanks and an ampersand stays one name, and a failed run is
// told by the message count.
#include "game_fixture.h"
#include "source_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace talmira::test {
namespace {

// The folder as cmd.exe names it in full: a working directory's path with backslashes.
std::string fullName(const std::string& directory, const std::string& name) {
  std::string path = directory + "\\" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

struct CmdCase {
  const char* what;
  std::vector<std::string> arguments;
  bool logIsAFolder;  // talmira fails at the log, before any message is sent
  std::string err;    // with <GAME> standing for the folder's full name
  int exitStatus;
};

TEST(TurnScriptForCmd, RunsTheTurnAndTellsAFailedRunByTheCount) {
  const char* const shell = std::getenv("COMSPEC");
  ASSERT_NE(shell, nullptr);
  const CmdCase cases[] = {
      {"a turn that goes through, in a folder whose name holds an ampersand",
       {"turn & game"},
       false,
       "",
       0},
      {"a failed run",
       {"turn & game"},
       true,
       "talmira failed, see \"<GAME>\\talmira.out\" \r\n"
       "no message was sent: mend the cause, then run talmira again \r\n",
       1},
      {"no folder", {}, false, "usage: turn.cmd GAME-FOLDER \r\n", 1},
  };
  for (const CmdCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string bin = dir.at("bin");
    makeDirectory(bin);
    for (const auto& [program, name] : {std::pair{TALMIRA_BINARY, "talmira.exe"},
                                        {TALMIRA_MESSAGES_TOOL, "talmira-messages.exe"},
                                        {TALMIRA_STANDINGS_TOOL, "talmira-standings.exe"},
                                        {TALMIRA_SAMPLE_GAME_MAKER, "host-run-turn.exe"}}) {
      std::filesystem::copy_file(program, bin + "/" + name);
    }
    writeFileBytes(dir.at("turn.cmd"), sourceFile("examples/turn.cmd"));
    const std::string game = dir.at("turn & game");
    makeDirectory(game);
    if (c.logIsAFolder) makeDirectory(game + "/talmira.log");

    std::vector<std::string> arguments = {"/c", "turn.cmd"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string path = fullName(bin, "") + ";" + std::getenv("SystemRoot") + "\\system32";
    const RunResult result = runProgram({{shell, arguments, dir.path, {{"PATH", path}}}});

    std::string err = c.err;
    const size_t mark = err.find("<GAME>");
    if (mark != std::string::npos) err.replace(mark, 6, fullName(dir.path, "turn & game"));
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    if (c.exitStatus == 0) {
      EXPECT_EQ(readFileBytes(game + "/messpnt.ext").substr(0, 2), word(9));
      EXPECT_TRUE(fileExists(game + "/talmira-history.csv"));
    }
  }
}

}  // namespace
}  // namespace talmira::test
