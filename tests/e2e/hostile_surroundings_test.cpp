// Hostile surroundings that only POSIX offers (links, closed descriptors,
// limits, permissions, mounts): each gives its failure and exit status 1, or
// runs correctly; never a crash, a hang or a silently wrong file. The hostile
// data of every system, and what stands where a file should (links and pipes
// too), are in bad_input_test.cpp.
#include "game_fixture.h"
#include "support/fault_env.h"
#include "support/host_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <iterator>

namespace talmira::test {
namespace {

using namespace std::chrono_literals;

RunResult runInShell(const std::string& script, const std::string& directory,
                     const std::vector<EnvChange>& environment = {}) {
  RunRequest request;
  request.command = {"/bin/sh", {"-c", script, TALMIRA_BINARY, directory}, "", environment};
  request.timeout = 20s;
  return runProgram(request);
}

// A log or a message file that is, by a link, one of the host files read, or
// texts that would land in the index: the run stops at that file's open as
// for a refused one, and no file but the log of the run that got that far
// changes.
TEST(HostileSurroundings, AnOutputThatIsAnInputsFile) {
  struct Case {
    const char* what;
    const char* name;    // replaced by a link
    const char* target;  // to this file
    bool hard;
    const char* report;
  };
  const char* logRefused = "Path/File access error in module TALMIRA  at address 0006:0001";
  const char* messagesRefused = "Path/File access error in module TALMIRA  at address 0007:0002";
  const Case cases[] = {
      {"log a symlink to the planets", "talmira.log", "pdata.hst", false, logRefused},
      {"log a hard link of the planets", "talmira.log", "pdata.hst", true, logRefused},
      {"planets a symlink to the log", "pdata.hst", "talmira.log", false, logRefused},
      {"index a symlink to the names", "messpnt.ext", "race.nm", false, messagesRefused},
      {"index a hard link of the participation", "messpnt.ext", "gen.hst", true, messagesRefused},
      {"texts a symlink to the coordinates", "mess.ext", "xyplan.dat", false, messagesRefused},
      {"texts a hard link of the turn", "mess.ext", "nextturn.hst", true, messagesRefused},
      {"texts a symlink to the index", "mess.ext", "messpnt.ext", false, messagesRefused},
      {"texts a hard link of the index", "mess.ext", "messpnt.ext", true, messagesRefused},
  };
  const std::string kept[] = {hostFiles[0], hostFiles[1],  hostFiles[2], hostFiles[3],
                              hostFiles[4], "messpnt.ext", "mess.ext"};
  for (const Case& c : cases) {
    TempDir dir;
    writeGame(dir.path, threeRaceGame());
    // Old messages in both message files, and the planets moved into the log
    // where the planets' name is the link.
    ASSERT_EQ(runTalmira({dir.path}).exitStatus, 0);
    if (std::string(c.target) == "talmira.log") {
      ASSERT_EQ(::rename(dir.at("pdata.hst").c_str(), dir.at("talmira.log").c_str()), 0);
    } else {
      removeTree(dir.at(c.name));
    }
    int made = c.hard ? ::link(dir.at(c.target).c_str(), dir.at(c.name).c_str())
                      : ::symlink(c.target, dir.at(c.name).c_str());
    ASSERT_EQ(made, 0) << c.what;
    std::string before[std::size(kept)];
    for (size_t i = 0; i < std::size(kept); ++i) before[i] = readFileBytes(dir.at(kept[i]));

    RunResult result = runTalmira({dir.path});
    EXPECT_EQ(lastReport(result), c.report) << c.what;
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    for (size_t i = 0; i < std::size(kept); ++i) {
      EXPECT_TRUE(readFileBytes(dir.at(kept[i])) == before[i]) << c.what << ": " << kept[i];
    }
  }

  // A dangling link in place of the log is no host file: its target is made.
  TempDir plain, dir;
  writeGame(plain.path, threeRaceGame());
  writeGame(dir.path, threeRaceGame());
  ASSERT_EQ(::symlink("log-target", dir.at("talmira.log").c_str()), 0);
  ASSERT_EQ(runTalmira({plain.path}).exitStatus, 0);
  EXPECT_EQ(runTalmira({dir.path}).exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.at("log-target")), readFileBytes(plain.at("talmira.log")));
  EXPECT_EQ(readFileBytes(dir.at("mess.ext")), readFileBytes(plain.at("mess.ext")));
}

// A message file that is a running program, which Linux refuses to open for
// writing as busy: the run cannot write the texts, and says that the file is
// in use.
TEST(HostileSurroundings, AMessageFileThatIsARunningProgram) {
  TempDir dir;
  writeGame(dir.path, threeRaceGame());
  const std::string program = readFileBytes("/bin/sleep");
  writeFileBytes(dir.at("mess.ext"), program);
  changeMode(dir.at("mess.ext"), 0755);
  Stream none = openInputStream("");
  ChildId running = startChild({dir.at("mess.ext"), {"60"}, "", {}}, {none, none, none});
  closeDescriptor(none);
  int probe = ::open(dir.at("mess.ext").c_str(), O_RDWR);
  const int refusal = probe < 0 ? errno : 0;
  if (probe >= 0) ::close(probe);
  RunResult result = runTalmira({dir.path});
  killGroup(running);
  reapChild(running);
  if (refusal != ETXTBSY) GTEST_SKIP() << "this kernel lets a running program be written";
  EXPECT_EQ(lastReport(result), "Permission denied in module TALMIRA  at address 0007:0002");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(readFileBytes(dir.at("mess.ext")) == program);
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")), "");
}

// Without a console the report has nowhere to go; it must not land in the
// host file that took the console's place.
TEST(HostileSurroundings, ClosedStandardStreams) {
  TempDir dir;
  Game game = threeRaceGame();
  game.planets.push_back({4, 25171, 25171});
  writeGame(dir.path, game);
  writeFileBytes(dir.at("messpnt.ext"), word(-1));
  std::string before[] = {readFileBytes(dir.at("race.nm")), readFileBytes(dir.at("pdata.hst")),
                          readFileBytes(dir.at("xyplan.dat"))};
  RunResult result = runInShell("exec \"$0\" \"$1\" <&- >&- 2>&-", dir.path);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(readFileBytes(dir.at("race.nm")), before[0]);
  EXPECT_EQ(readFileBytes(dir.at("pdata.hst")), before[1]);
  EXPECT_EQ(readFileBytes(dir.at("xyplan.dat")), before[2]);
  EXPECT_FALSE(fileExists(dir.at("talmira.log")));

  // Failing later, in the message index, leaves the index as it was.
  game.planets.pop_back();
  writeGame(dir.path, game);
  result = runInShell("exec \"$0\" \"$1\" >&-", dir.path);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")), word(-1));
}

// Where the null device cannot be opened, the root directory holds a closed
// stream's place: the run leaves the files exactly as where it can.
TEST(HostileSurroundings, ClosedStandardStreamsWithoutTheNullDevice) {
  struct Case {
    const char* script;
    bool overflow;  // an Overflow in the planet walk, else a message count of -1
    bool limited;   // run under a limit of two descriptors
  };
  const Case cases[] = {
      {"exec \"$0\" \"$1\" >&-", false, false},
      {"exec \"$0\" \"$1\" <&- >&- 2>&-", true, false},
      // Here poll cannot tell which descriptors are free.
      {"exec >&- && ulimit -n 2 && exec \"$0\" \"$1\"", true, true},
  };
  const char* const files[] = {"race.nm",    "gen.hst",     "nextturn.hst", "pdata.hst",
                               "xyplan.dat", "talmira.log", "messpnt.ext",  "mess.ext"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The address sanitizer's runtime cannot start with two descriptors.
    if (c.limited && sanitizedBuild) continue;
    Game game = threeRaceGame();
    if (c.overflow) game.planets.push_back({4, 25171, 25171});
    TempDir withNull, withoutNull;
    for (const TempDir* dir : {&withNull, &withoutNull}) {
      writeGame(dir->path, game);
      writeFileBytes(dir->at("messpnt.ext"), word(-1));
    }
    std::string before[] = {readFileBytes(withNull.at("pdata.hst")), word(-1)};
    EXPECT_EQ(runInShell(c.script, withNull.path).exitStatus, 1);
    RunResult result =
        runInShell(c.script, withoutNull.path,
                   faultEnvironment(TALMIRA_FAULTS_LIBRARY, "", "", std::nullopt, {"/dev/null"}));
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    // Compared as a whole: a failure must not print the files' bytes.
    EXPECT_TRUE(readFileBytes(withoutNull.at("pdata.hst")) == before[0]);
    EXPECT_TRUE(readFileBytes(withoutNull.at("messpnt.ext")) == before[1]);
    for (const char* name : files) {
      ASSERT_EQ(fileExists(withoutNull.at(name)), fileExists(withNull.at(name))) << name;
      if (fileExists(withNull.at(name))) {
        EXPECT_TRUE(readFileBytes(withoutNull.at(name)) == readFileBytes(withNull.at(name)))
            << name;
      }
    }
  }
}

// With nothing that can hold a closed stream's place the run does not start.
TEST(HostileSurroundings, ClosedStandardStreamThatNothingCanHold) {
  TempDir dir;
  writeGame(dir.path, threeRaceGame());
  RunResult result = runInShell(
      "exec \"$0\" \"$1\" <&-", dir.path,
      faultEnvironment(TALMIRA_FAULTS_LIBRARY, "", "", std::nullopt, {"/dev/null", "/"}));
  EXPECT_EQ(result.out, "\r\nDevice unavailable\r\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_FALSE(fileExists(dir.at("talmira.log")));
}

// A working directory too deep to name makes every name in it too long.
TEST(HostileSurroundings, WorkingDirectoryTooDeep) {
  TempDir dir;
  // The shell cannot enter such a directory; perl (always on Debian) can.
  RunRequest request;
  request.command = {"/usr/bin/perl",
                     {"-e",
                      "chdir $ARGV[1] or exit 9; for (1 .. 17) { my $d = 'd' x 250;"
                      " mkdir $d; chdir $d or exit 9 } exec $ARGV[0]",
                      TALMIRA_BINARY, dir.path},
                     "",
                     {}};
  RunResult result = runProgram(request);
  EXPECT_EQ(lastReport(result), "Bad file name in module TALMIRA  at address 0003:0001");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(HostileSurroundings, TooFewFileHandles) {
  TempDir dir;
  writeGame(dir.path, threeRaceGame());
  // Standard input, output and error leave one handle: enough for one file,
  // not for the two of the planet walk.
  RunResult result = runInShell("ulimit -n 4 && exec \"$0\" \"$1\"", dir.path);
  EXPECT_EQ(lastReport(result), "Path/File access error in module TALMIRA  at address 0004:0001");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST(HostileSurroundings, FileSizeLimit) {
  struct Case {
    int blocks;  // of 512 bytes
    const char* report;
  };
  const Case cases[] = {
      {0, "Disk full in module TALMIRA  at address 0006:0001"},
      {1, "Disk full in module TALMIRA  at address 0007:0002"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeGame(dir.path, threeRaceGame());
    // One old message of 500 bytes: the first new text crosses the limit.
    writeFileBytes(dir.at("messpnt.ext"), word(1) + word(2) + longWord(1) + word(500));
    writeFileBytes(dir.at("mess.ext"), std::string(500, 'A'));
    RunResult result =
        runInShell("ulimit -f " + std::to_string(c.blocks) + " && exec \"$0\" \"$1\"", dir.path);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(lastReport(result), c.report);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")).substr(0, 2), word(1));
  }
}

// A directory the user may only read: the host files are read, the log
// cannot be made. Run as an unprivileged user where the tests run as root.
TEST(HostileSurroundings, ReadOnlyDataDirectory) {
  TempDir dir;
  changeMode(dir.path, 0755);
  makeDirectory(dir.at("game"));
  writeGame(dir.at("game"), threeRaceGame());
  for (const char* name : hostFiles) {
    changeMode(dir.at("game/") + name, 0444);
  }
  changeMode(dir.at("game"), 0555);
  std::string prefix =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  RunResult result = runInShell(prefix + "\"$0\" \"$1\"", dir.at("game"));
  EXPECT_EQ(lastReport(result), "Path/File access error in module TALMIRA  at address 0006:0001");
  EXPECT_EQ(result.exitStatus, 1);
  // The log could not be opened, so nothing of the report was shown.
  EXPECT_EQ(result.out.find("Turno"), std::string::npos);
  EXPECT_FALSE(fileExists(dir.at("game/messpnt.ext")));
  changeMode(dir.at("game"), 0755);
}

// A data directory that its owner may write and search but not list: the
// new files cannot be flushed with their directory, and other spellings of a
// name cannot be searched for, yet the run ends normally. Run as an
// unprivileged owner (nobody, with a copy of the binary that nobody owns,
// where the tests run as root), since root may list any directory.
TEST(HostileSurroundings, DataDirectoryThatCannotBeListed) {
  const bool root = ::geteuid() == 0;
  if (root &&
      runInShell("setpriv --reuid=65534 --regid=65534 --clear-groups true", "").exitStatus != 0) {
    GTEST_SKIP() << "cannot drop privileges here; Faults.ANewFilesDirectoryIsFlushedWhereItCan "
                    "fails the directory's calls instead";
  }
  struct Case {
    mode_t mode;
    const char* namesFile;  // race.nm as the directory holds it
  };
  const Case cases[] = {{0300, "race.nm"}, {0311, "race.nm"}, {0300, "RACE.NM"}, {0311, "RACE.NM"}};
  TempDir plain;
  writeGame(plain.path, threeRaceGame());
  ASSERT_EQ(runTalmira({plain.path}).exitStatus, 0);
  ASSERT_NE(readFileBytes(plain.at("talmira.log")).find("Ashvari"), std::string::npos);
  for (const Case& c : cases) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
    std::string what = mode + std::string(" with ") + c.namesFile;
    TempDir dir;
    changeMode(dir.path, 0755);
    std::string game = dir.at("game");
    makeDirectory(game);
    writeGame(game, threeRaceGame());
    ASSERT_EQ(::rename((game + "/race.nm").c_str(), (game + "/" + c.namesFile).c_str()), 0);
    std::string binary = TALMIRA_BINARY;
    std::string prefix;
    if (root) {
      binary = dir.at("talmira");
      writeFileBytes(binary, readFileBytes(TALMIRA_BINARY));
      changeMode(binary, 0755);
      for (const std::string& path :
           {binary, game, game + "/" + c.namesFile, game + "/gen.hst", game + "/nextturn.hst",
            game + "/pdata.hst", game + "/xyplan.dat"}) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
      }
      prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    changeMode(game, c.mode);
    RunRequest request;
    request.command = {"/bin/sh", {"-c", prefix + "\"$0\" \"$1\"", binary, game}, "", {}};
    RunResult result = runProgram(request);
    changeMode(game, 0755);
    EXPECT_EQ(result.exitStatus, 0) << what << "\n" << result.out << result.err;
    if (result.exitStatus != 0) continue;
    EXPECT_EQ(readFileBytes(game + "/talmira.log"), readFileBytes(plain.at("talmira.log"))) << what;
    EXPECT_EQ(readFileBytes(game + "/messpnt.ext"), readFileBytes(plain.at("messpnt.ext"))) << what;
    EXPECT_EQ(readFileBytes(game + "/mess.ext"), readFileBytes(plain.at("mess.ext"))) << what;
    EXPECT_EQ(fileExists(game + "/race.nm"), std::string(c.namesFile) == "race.nm") << what;
  }
}

// A read-only mount, where this machine lets the test make one.
TEST(HostileSurroundings, ReadOnlyMount) {
  TempDir dir;
  makeDirectory(dir.at("game"));
  Game game = threeRaceGame();
  writeGame(dir.at("game"), game);
  RunResult probe = runInShell("unshare -m true", "");
  if (probe.exitStatus != 0) GTEST_SKIP() << "no mount namespace here";
  std::string before = readFileBytes(dir.at("game/race.nm"));
  RunResult result = runInShell(
      "unshare -m sh -c 'mount --bind \"$2\" \"$2\" && mount -o remount,ro,bind \"$2\" \"$2\" && "
      "exec \"$1\" \"$2\"' "
      "sh \"$0\" \"$1\"",
      dir.at("game"));
  EXPECT_EQ(lastReport(result), "Path/File access error in module TALMIRA  at address 0006:0001")
      << result.err;
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(readFileBytes(dir.at("game/race.nm")), before);
}

}  // namespace
}  // namespace talmira::test
