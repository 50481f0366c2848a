// The turn scripts of examples/, as the README and the manual print them, and turn.sh run: a host
// that has run its turn, then talmira, talmira-messages and talmira-standings from the PATH on a
// game folder. Whatever the race names and the file names hold, the script shows the operator
// printable ASCII alone, and the messages it promises.
#include "game_fixture.h"
#include "source_file.h"
#include "support/fault_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace talmira::test {
namespace {

// The README's block indented by four blanks that first follows the heading.
std::string readmeBlock(const std::string& heading) {
  std::istringstream readme(sourceFile("README.md"));
  std::string block;
  std::string line;
  while (std::getline(readme, line) && line != heading) {
  }
  while (std::getline(readme, line) && line.compare(0, 4, "    ") != 0) {
  }
  do {
    if (!line.empty() && line.compare(0, 4, "    ") != 0) break;
    block += (line.empty() ? line : line.substr(4)) + "\n";
  } while (std::getline(readme, line));
  while (endsWith(block, "\n\n")) block.pop_back();
  return block;
}

// The manual's lines between .nf and .fi after the text, with the roff escapes that a script
// needs turned back into the characters they stand for; an escape of any other kind is kept as
// "<unknown escape>", which no script holds.
std::string manualBlock(const std::string& text) {
  const std::string page = sourceFile("man/talmira.1");
  const size_t after = page.find(text);
  const size_t begin = page.find(".nf\n", after);
  const size_t end = page.find(".fi\n", begin);
  if (after == std::string::npos || begin == std::string::npos || end == std::string::npos) {
    return {};
  }
  const std::string_view roff = std::string_view(page).substr(begin + 4, end - begin - 4);
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\(aq", "'"}, {"\\-", "-"}, {"\\&", ""}, {"\\e", "\\"}};
  std::string block;
  for (size_t at = 0; at < roff.size();) {
    if (roff[at] != '\\') {
      block += roff[at++];
      continue;
    }
    size_t length = 0;
    for (const auto& [escape, character] : escapes) {
      if (roff.substr(at, escape.size()) == escape) {
        block += character;
        length = escape.size();
      }
    }
    if (length == 0) return "<unknown escape>";
    at += length;
  }
  return block;
}

// cmd.exe's labels need lines that end in 13 10; the documents show them ending in 10.
std::string linesEndingInTen(const std::string& script) {
  std::string lines;
  for (size_t at = 0; at < script.size(); ++at) {
    if (script.compare(at, 2, "\r\n") == 0) continue;
    lines += script[at];
  }
  return lines;
}

TEST(TurnScriptFiles, AreWhatTheReadmeAndTheManualShow) {
  const std::string sh = sourceFile("examples/turn.sh");
  const std::string cmd = sourceFile("examples/turn.cmd");
  ASSERT_TRUE(sh.starts_with("#!/bin/sh\n"));
  ASSERT_TRUE(cmd.starts_with("@echo off\r\n"));
  EXPECT_EQ(readmeBlock("## A turn script"), sh);
  EXPECT_EQ(manualBlock("\nA turn script that stops"), sh);
  EXPECT_EQ(readmeBlock("### A turn script for cmd.exe"), linesEndingInTen(cmd));
  EXPECT_EQ(manualBlock("\nThe same for\n.BR cmd.exe"), linesEndingInTen(cmd));
  for (size_t at = cmd.find('\n'); at != std::string::npos; at = cmd.find('\n', at + 1)) {
    EXPECT_TRUE(at > 0 && cmd[at - 1] == '\r') << "a line of turn.cmd ending at byte " << at;
  }
  EXPECT_TRUE(endsWith(cmd, "\r\n"));
}

// A name that, shown raw, sets a terminal's window title and clears its screen.
constexpr std::string_view terminalControls = "\x1b]0;owned\x07\x1b[2J";

struct ScriptCase {
  const char* what;
  std::string directoryName;
  void (*arrange)(const std::string& game);
  std::string err;  // with <GAME> standing for the directory as the operator is shown it
  int exitStatus;
  bool relative = false;  // the folder given by its name in the working directory
  bool fullDisk = false;  // every write into the game folder fails with ENOSPC
};

std::string shownErr(std::string err, const std::string& shownGame) {
  const std::string mark = "<GAME>";
  const size_t at = err.find(mark);
  if (at != std::string::npos) err.replace(at, mark.size(), shownGame);
  return err;
}

// A folder of the programs, and a host's turn that has nothing to do.
std::string programFolder(const TempDir& dir) {
  const std::string bin = dir.at("bin");
  makeDirectory(bin);
  std::filesystem::create_symlink(TALMIRA_BINARY, bin + "/talmira");
  std::filesystem::create_symlink(TALMIRA_MESSAGES_TOOL, bin + "/talmira-messages");
  std::filesystem::create_symlink(TALMIRA_STANDINGS_TOOL, bin + "/talmira-standings");
  writeFileBytes(bin + "/host-run-turn", "#!/bin/sh\nexit 0\n");
  changeMode(bin + "/host-run-turn", 0755);
  return bin;
}

RunResult runTurnScript(const TempDir& dir, const std::vector<std::string>& arguments,
                        std::vector<EnvChange> environment = {}) {
  std::vector<std::string> shArguments = {std::string(TALMIRA_SOURCE_DIR) + "/examples/turn.sh"};
  shArguments.insert(shArguments.end(), arguments.begin(), arguments.end());
  environment.push_back({"PATH", programFolder(dir) + ":/usr/bin:/bin"});
  return runProgram({{"/bin/sh", shArguments, dir.path, environment}});
}

TEST(TurnScript, ShowsOnlyPrintableTextAndTheMessagesItPromises) {
  const ScriptCase cases[] = {
      {"a failed run whose console holds names with terminal controls", "game",
       [](const std::string& game) {
         Game host = threeRaceGame();
         host.names[0] = std::string(terminalControls);
         host.names[3] = "Bre\xF3nic";
         writeGame(game, host);
       },
       "talmira failed: Illegal function call in module TALMIRA  at address 0007:0001\n"
       "no message was sent: mend the cause, then run talmira again\n",
       1},
      {"a game folder on a full disk", "game",
       [](const std::string& game) { writeGame(game, threeRaceGame()); },
       "talmira failed: Disk full in module TALMIRA  at address 0006:0001\n"
       "no message was sent: mend the cause, then run talmira again\n",
       1, false, true},
      {"an empty index and no mess.ext, as a run out of inodes leaves them", "game",
       [](const std::string& game) {
         writeGame(game, threeRaceGame());
         writeFileBytes(game + "/messpnt.ext", "");
       },
       "", 0},
      {"an index that counts 0 and no mess.ext", "game",
       [](const std::string& game) {
         writeGame(game, threeRaceGame());
         writeFileBytes(game + "/messpnt.ext", word(0));
       },
       "", 0},
      {"a folder given by a relative name that the programs would take for an option", "--help",
       [](const std::string& game) { writeGame(game, threeRaceGame()); }, "", 0, true},
      {"an index that cannot be read, in a directory whose name holds terminal controls",
       "game" + std::string(terminalControls),
       [](const std::string& game) {
         writeGame(game, threeRaceGame());
         makeDirectory(game + "/messpnt.ext");
         writeFileBytes(game + "/mess.ext", "");
       },
       "cannot count the messages: talmira-messages: cannot read <GAME>/messpnt.ext\n", 1},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string game = dir.at(c.directoryName);
    makeDirectory(game);
    c.arrange(game);

    std::vector<EnvChange> environment;
    if (c.fullDisk) {
      environment = faultEnvironment(TALMIRA_FAULTS_LIBRARY, game, "",
                                     FaultSpec{"pwrite", 1, "ENOSPC", "persistent"});
    }
    const RunResult result = runTurnScript(dir, {c.relative ? c.directoryName : game}, environment);
    for (const char byte : result.err) {
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(code == '\n' || (code >= 32 && code <= 126)) << "raw byte " << int{code};
    }
    EXPECT_EQ(result.err, shownErr(c.err, dir.at("game\\x1B]0;owned\\x07\\x1B[2J")));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    // A run that went through sent one message to each of the three races and recorded them.
    if (c.exitStatus == 0) {
      EXPECT_EQ(readFileBytes(game + "/messpnt.ext").substr(0, 2), word(3));
      EXPECT_TRUE(fileExists(game + "/talmira-history.csv"));
    }
  }
}

TEST(TurnScript, TakesOneFolder) {
  const std::vector<std::string> usages[] = {{}, {""}, {"game", "turn"}};
  for (const std::vector<std::string>& arguments : usages) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const TempDir dir;
    const RunResult result = runTurnScript(dir, arguments);
    EXPECT_EQ(result.err, "usage: turn.sh GAME-FOLDER\n");
    EXPECT_EQ(result.exitStatus, 1);
  }
}

}  // namespace
}  // namespace talmira::test
