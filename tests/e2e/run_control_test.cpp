// The title block, the data directory and the failure report, through the
// built program.
#include "base/ascii_case.h"
#include "game_fixture.h"
#include "support/host_files.h"

#include <gtest/gtest.h>

namespace talmira::test {
namespace {

// Each test starts the built program with its own arguments, mostly in or on a fresh temporary
// directory, then compares exit status, console bytes and the files left behind. Successful runs
// are recognised by the title block and the files they write, failed ones by status 1 and the
// report that ends the output. Expected texts come from the same helpers throughout, so a change
// of wording there reaches many tests at once.
TEST(RunControl, NoArgumentMeansTheWorkingDirectory) {
  TempDir dir;
  RunResult result = runTalmira({}, dir.path);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, titleBlock(".\\") + "\r\nTurno 0\r\n\r\n\r\n");
  for (const char* name : hostFiles) {
    // The run creates the host files that are not there yet, each with no bytes in it.
    EXPECT_EQ(fileSize(dir.at(name)), 0) << name;
  }
}

TEST(RunControl, BlanksOnlyMeanTheWorkingDirectory) {
  TempDir dir;
  RunResult result = runTalmira({"   ", " "}, dir.path);
  EXPECT_EQ(result.out.substr(0, titleBlock(".\\").size()), titleBlock(".\\"));
}

TEST(RunControl, TheDirectoryIsShownUpperCasedAndFoundAsTyped) {
  TempDir dir;
  makeDirectory(dir.at("Game one"));
  // The two arguments are joined with one blank, so together they name the directory "Game one".
  RunResult result = runTalmira({dir.at("Game"), "one"});
  EXPECT_EQ(result.exitStatus, 0);
  // The 10 is "/Game one" (9 bytes) plus the closing backslash, which cuts the output right after
  // the title block.
  EXPECT_EQ(result.out.substr(0, titleBlock("").size() + dir.path.size() + 10),
            titleBlock(upperCased(dir.at("Game one")) + "\\"));
  EXPECT_TRUE(fileExists(dir.at("Game one/race.nm")));
}

// Directory texts of 59, 60 and 80 bytes around the 80-column line.
TEST(RunControl, LongDirectoriesWrapTheProcessingLine) {
  struct Case {
    // Size of the text as shown, with the leading slash and the backslash the program adds.
    size_t length;
    std::string after;  // what follows "  Processing data in "
  };
  std::string text59 = "/" + std::string(57, 'A') + "\\";
  std::string text60 = "/" + std::string(58, 'A') + "\\";
  std::string text80 = "/" + std::string(78, 'A') + "\\";
  // The words before the directory take 21 columns, so 59 bytes end exactly at column 80 and 60 no
  // longer fit and move to a new line. A line filled to column 80 is followed by one more line
  // break, hence three after 59 and 80 but two after 60.
  const Case cases[] = {
      {59, text59 + "\r\n\r\n\r\n"},
      {60, "\r\n" + text60 + "\r\n\r\n"},
      {80, "\r\n" + text80 + "\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    // One byte shorter than the shown text: for 59, a slash and 57 letters make 58, and the
    // backslash completes it.
    std::string argument = "/" + std::string(c.length - 2, 'a');
    RunResult result = runTalmira({argument});
    std::string expected = "\r\nTalmira score\r\n  Processing data in " + c.after +
                           failureReport("Path not found", "0003:0001");
    EXPECT_EQ(result.out, expected) << c.length;
    EXPECT_EQ(result.exitStatus, 1);
  }
}

TEST(RunControl, FailuresAreReportedWithTheirPlace) {
  TempDir dir;
  struct Case {
    std::string argument;
    std::string report;
  };
  const Case cases[] = {
      {dir.at("missing"), "Path not found in module TALMIRA  at address 0003:0001"},
      {"lpt1:", "Bad file mode in module TALMIRA  at address 0003:0001"},
      {"pipe:", "Device unavailable in module TALMIRA  at address 0003:0001"},
  };
  for (const Case& c : cases) {
    RunResult result = runTalmira({c.argument}, dir.path);
    std::string tail = "\r\n" + c.report + "\r\n";
    // With shorter output the subtraction below would wrap around and substr would throw.
    ASSERT_GE(result.out.size(), tail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail) << c.argument;
    EXPECT_EQ(result.exitStatus, 1) << c.argument;
    EXPECT_EQ(result.err, "");
  }
}

// A reader that has gone away, as in `talmira | head -1`, must not stop the
// run before its log and messages are written.
TEST(RunControl, AClosedConsolePipeDoesNotStopTheRun) {
  TempDir dir;
  Game game;
  game.names[0] = "Ashvari";
  game.active[0] = 1;
  writeGame(dir.path, game);
  Pipe console = makeOutputPipe();
  // Closed before the child starts, so that its very first console write already finds no reader.
  closeDescriptor(console.readEnd);
  Stream nothing = openInputStream("");
  ChildId child =
      startChild({TALMIRA_BINARY, {dir.path}, "", {}}, {nothing, console.writeEnd, nothing, -1});
  closeDescriptor(console.writeEnd);
  closeDescriptor(nothing);
  ChildEnd end = reapChild(child);
  // A death by SIGPIPE would show here as a nonzero signal.
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.at("talmira.log")).size(), 13u + 29u);
  // The index opens with the message count: one active race, one message.
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")).substr(0, 2), word(1));
}

// Only a single argument spelled exactly so asks for the usage or the
// version; every other spelling is a data directory, as is ./--help. (With a
// blank at its end, names_posix_test.cpp and names_win32_test.cpp.)
TEST(RunControl, HelpAndVersion) {
  TempDir dir;
  RunResult help = runTalmira({"--help"}, dir.path);
  EXPECT_EQ(help.exitStatus, 0);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(help.out.rfind("Usage: talmira [DATA-DIRECTORY]\n", 0), 0u) << help.out;
  // Unlike the output of a run, the usage text ends its lines with a bare line feed.
  EXPECT_EQ(help.out.find('\r'), std::string::npos);
  EXPECT_TRUE(endsWith(help.out, "./--help.\n"));
  RunResult version = runTalmira({"--version"}, dir.path);
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "talmira " TALMIRA_VERSION "\n");
  // A run would have left race.nm in the working directory, so its absence shows that neither
  // option started one.
  EXPECT_FALSE(fileExists(dir.at("race.nm")));

  const std::vector<std::string> directories[] = {
      {"--HELP"}, {" --help"}, {"-h"}, {"--help", "x"}, {"--version", "--help"}};
  for (const std::vector<std::string>& words : directories) {
    RunResult result = runTalmira(words, dir.path);
    // Several words are again one name, such as "--help x", and no such directory exists here.
    EXPECT_EQ(lastReport(result), "Path not found in module TALMIRA  at address 0003:0001")
        << words[0];
  }
  makeDirectory(dir.at("--help"));
  RunResult reached = runTalmira({"./--help"}, dir.path);
  EXPECT_EQ(reached.exitStatus, 0);
  // The log inside the directory shows that the run took place there.
  EXPECT_TRUE(fileExists(dir.at("--help/talmira.log")));
}

}  // namespace
}  // namespace talmira::test
