// The turn script that the README and the manual print, run as printed: a host that has run its
// turn, then talmira and talmira-messages from the PATH on a data directory. Whatever the race
// names and the file names hold, the script shows the operator printable ASCII alone, and the
// messages it promises.
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace talmira::test {
namespace {

std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(TALMIRA_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The README's script: the block indented by four blanks under its heading.
std::string readmeScript() {
  std::istringstream readme(sourceFile("README.md"));
  std::string script;
  std::string line;
  while (std::getline(readme, line) && line != "## A turn script") {
  }
  while (std::getline(readme, line) && line.empty()) {
  }
  do {
    if (!line.empty() && line.compare(0, 4, "    ") != 0) break;
    script += (line.empty() ? line : line.substr(4)) + "\n";
  } while (std::getline(readme, line));
  while (endsWith(script, "\n\n")) script.pop_back();
  return script;
}

// The manual's script: the lines between .nf and .fi after "A turn script", with the roff
// escapes it uses turned back into the characters they stand for.
std::string manualScript() {
  const std::string page = sourceFile("man/talmira.1");
  const size_t example = page.find("\nA turn script");
  const size_t begin = page.find(".nf\n", example);
  const size_t end = page.find(".fi\n", begin);
  if (example == std::string::npos || begin == std::string::npos || end == std::string::npos) {
    return {};
  }
  std::string script = page.substr(begin + 4, end - begin - 4);
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\(aq", "'"}, {"\\-", "-"}, {"\\&", ""}, {"\\e", "\\"}};
  for (const auto& [escape, character] : escapes) {
    for (size_t at = script.find(escape); at != std::string::npos;
         at = script.find(escape, at + character.size())) {
      script.replace(at, escape.size(), character);
    }
  }
  return script;
}

// A name that, shown raw, sets a terminal's window title and clears its screen.
constexpr std::string_view terminalControls = "\x1b]0;owned\x07\x1b[2J";

struct ScriptCase {
  const char* what;
  std::string directoryName;
  void (*arrange)(const std::string& game);
  std::string err;  // with <GAME> standing for the directory as the operator is shown it
  int exitStatus;
};

std::string shownErr(std::string err, const std::string& shownGame) {
  const std::string mark = "<GAME>";
  const size_t at = err.find(mark);
  if (at != std::string::npos) err.replace(at, mark.size(), shownGame);
  return err;
}

class TurnScript : public testing::TestWithParam<const char*> {};

TEST_P(TurnScript, ShowsOnlyPrintableTextAndTheMessagesItPromises) {
  const std::string script = std::string(GetParam()) == "README" ? readmeScript() : manualScript();
  const std::string gameLine = "game=/srv/game\n";
  ASSERT_NE(script.find(gameLine), std::string::npos) << script;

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

    const std::string bin = dir.at("bin");
    makeDirectory(bin);
    std::filesystem::create_symlink(TALMIRA_BINARY, bin + "/talmira");
    std::filesystem::create_symlink(TALMIRA_MESSAGES_TOOL, bin + "/talmira-messages");
    std::filesystem::create_symlink(TALMIRA_STANDINGS_TOOL, bin + "/talmira-standings");
    writeFileBytes(bin + "/host-run-turn", "#!/bin/sh\nexit 0\n");
    changeMode(bin + "/host-run-turn", 0755);
    std::string turn = script;
    turn.replace(turn.find(gameLine), gameLine.size(), "game='" + game + "'\n");
    writeFileBytes(dir.at("turn.sh"), turn);

    const RunResult result =
        runProgram({{"/bin/sh", {dir.at("turn.sh")}, "", {{"PATH", bin + ":/usr/bin:/bin"}}}});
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
      if (std::string(GetParam()) == "README") {
        EXPECT_TRUE(fileExists(game + "/talmira-history.csv"));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AsPrintedIn, TurnScript, testing::Values("README", "manual"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
}  // namespace talmira::test
