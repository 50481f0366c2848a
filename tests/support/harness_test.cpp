// The harness that the end-to-end tests stand on, tried on system programs
// and on the fault probe: exact bytes, exit statuses, timeouts, terminals,
// and the fault interposer's counting and injection.
#include <gtest/gtest.h>
#include <signal.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fault_env.h"
#include "support/program_run.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace talmira::test {
namespace {

using namespace std::chrono_literals;

// The script travels as one argument after -c, so the shell does all the parsing and quoting.
// Tests that need a working directory or environment changes set those fields on the returned
// command.
ProgramCommand shell(const std::string& script) {
  return ProgramCommand{"/bin/sh", {"-c", script}, "", {}};
}

// Resolves symbolic links, because pwd -P prints the physical path and the temporary directory may
// be reached through a link. The buffer must hold PATH_MAX bytes for realpath. A path that can't
// be resolved gives an empty string, so a comparison with it fails instead of crashing.
std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

TEST(ProgramRun, CapturesExactBytesAndExitStatus) {
  const RunResult result =
      runProgram({shell("printf 'a\\000b\\015c\\n'; printf oops >&2; exit 3")});
  // The length is spelled out because a plain C string would end at the NUL after "a". The six
  // bytes are a, NUL, b, carriage return, c and newline; the shell's printf makes the NUL and the
  // carriage return from its octal escapes.
  EXPECT_EQ(result.out, std::string("a\0b\rc\n", 6));
  EXPECT_EQ(result.err, "oops");
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.signal, 0);
  EXPECT_FALSE(result.timedOut);
}

TEST(ProgramRun, PassesEveryByteFromAnInputFileToItsOutput) {
  const TempDir dir;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {  // more than a pipe holds
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  }
  writeFileBytes(dir.at("input"), bytes);
  // Checks the file helpers on their own first, so that a mismatch further down points at the run
  // and not at the input file.
  ASSERT_EQ(fileSize(dir.at("input")), static_cast<int64_t>(bytes.size()));
  ASSERT_EQ(readFileBytes(dir.at("input")), bytes);

  // With no arguments cat copies standard input, which here is the file. The 256,000 bytes can't
  // all wait in a default Linux pipe, so cat blocks unless its output is drained while it runs; a
  // runner that waited for the exit first would hang.
  const RunResult result = runProgram({{"/bin/cat"}, dir.at("input")});
  EXPECT_EQ(result.out, bytes);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(ProgramRun, HonoursWorkingDirectoryAndEnvironmentChanges) {
  const TempDir dir;
  // These two are set in the test's own process, to show what a child inherits: KEPT must come
  // through untouched, while GONE must be taken away by the command's environment changes.
  setenv("TALMIRA_HARNESS_KEPT", "kept", 1);
  setenv("TALMIRA_HARNESS_GONE", "gone", 1);
  ProgramCommand command = shell(
      "pwd -P; printf '%s|%s|%s' \"$TALMIRA_HARNESS_KEPT\" \"${TALMIRA_HARNESS_GONE-unset}\" "
      "\"$TALMIRA_HARNESS_NEW\"");
  command.workingDirectory = dir.path;
  // A value of nullopt removes the variable. The script can tell removal from an empty value,
  // since ${NAME-unset} prints "unset" just for a variable that doesn't exist.
  command.environment = {{"TALMIRA_HARNESS_NEW", "new value"},
                         {"TALMIRA_HARNESS_GONE", std::nullopt}};
  const RunResult result = runProgram({command});
  // The changes were made to this process, so they are undone before tests that run later in it
  // can inherit them.
  unsetenv("TALMIRA_HARNESS_KEPT");
  unsetenv("TALMIRA_HARNESS_GONE");
  EXPECT_EQ(result.out, realPath(dir.path) + "\nkept|unset|new value");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(ProgramRun, KillsAProgramThatOutlivesItsTimeout) {
  const Clock::time_point start = Clock::now();
  // The sleep is the shell's child and holds the output pipe too.
  RunRequest request{shell("printf started; sleep 60")};
  // Killing the shell alone would leave sleep holding the write end of the pipe, and a reader
  // waiting for end of file would stay for the full 60 seconds. The 10 second bound below lies
  // between the 300 ms timeout and that wait, with room for a slow machine.
  request.timeout = 300ms;
  const RunResult result = runProgram(request);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.signal, SIGKILL);
  // A program ended by a signal has no exit status, which the result shows as -1. What it printed
  // before the kill is still kept.
  EXPECT_EQ(result.exitStatus, -1);
  EXPECT_EQ(result.out, "started");
  EXPECT_LT(Clock::now() - start, 10s);
}

TEST(ProgramRun, RefusesAProgramThatCannotBeStarted) {
  // A failed start is reported as an exception, so it can't be mistaken for a program that ran and
  // exited with an error status.
  EXPECT_THROW(runProgram({{"/nonexistent/talmira-harness"}}), std::runtime_error);
}

TEST(TempDir, RemovesReadOnlyContents) {
  std::string path;
  {
    const TempDir dir;
    // The path is copied out because it is checked after the directory object is gone.
    path = dir.path;
    makeDirectory(dir.at("sub"));
    writeFileBytes(dir.at("sub/file"), std::string("\0x", 2));
    changeMode(dir.at("sub/file"), 0400);
    // Without write permission on "sub", an ordinary user can't unlink the file in it, so the
    // destructor has to restore permissions before it deletes. The mode is changed last because
    // the file couldn't be created afterwards; search permission stays, so the existence check
    // still works.
    changeMode(dir.at("sub"), 0500);
    ASSERT_TRUE(fileExists(dir.at("sub/file")));
  }
  EXPECT_FALSE(fileExists(path));
}

struct LayoutCase {
  PtyLayout layout;
  std::string terminal;  // what the terminal shows
  std::string out;       // what the output pipe gets
};

TEST(PtySession, GivesTheProgramItsControllingTerminalInEachLayout) {
  // The script prints "in" or "out" for whichever of descriptors 0 and 1 is a terminal, then the
  // size as rows and columns. With inputOnly, standard output is a pipe, so both lines land there
  // and the terminal stays empty.
  const LayoutCase cases[] = {
      {PtyLayout::inputAndOutput, "in\nout\n25 80\n", ""},
      {PtyLayout::outputOnly, "out\n25 80\n", ""},
      {PtyLayout::inputOnly, "", "in\n25 80\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    // /dev/tty opens only on a controlling terminal.
    PtySession session(shell("[ -t 0 ] && echo in; [ -t 1 ] && echo out; stty size </dev/tty"),
                       c.layout);
    ASSERT_TRUE(waitForExit(session));
    EXPECT_EQ(session.end.exitStatus, 0) << session.err;
    EXPECT_EQ(session.terminal, c.terminal);
    EXPECT_EQ(session.out, c.out);
  }
}

struct TypingCase {
  std::string script;
  std::string terminal;  // output and echo, exactly
  bool modesRestored;
};

TEST(PtySession, DeliversTypedKeysAndComparesTerminalModes) {
  // With echo on, the typed "secret" and its newline show up between "ready" and the answer. With
  // echo off neither shows, hence "readygot secret". The third script puts the saved modes back
  // before it ends, so the modes match again although echo was off during typing.
  const TypingCase cases[] = {
      {"printf ready; read line; echo \"got $line\"", "readysecret\ngot secret\n", true},
      {"stty -echo; printf ready; read line; echo \"got $line\"", "readygot secret\n", false},
      {"saved=$(stty -g); stty -echo; printf ready; read line; stty \"$saved\"; echo \"got $line\"",
       "readygot secret\n", true},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.script);
    PtySession session(shell(c.script), PtyLayout::inputAndOutput);
    // Keys may be typed only after "ready": the scripts switch echo off before printing it, and
    // earlier keys could still be echoed.
    ASSERT_TRUE(waitForOutput(session, "ready")) << session.terminal << session.err;
    // Shows that the program is really blocked in read, and didn't get an end of file or run on
    // without input.
    EXPECT_TRUE(stillRunningAfter(session, 200ms));
    // The Enter key sends a carriage return, which the terminal turns into the newline that ends
    // the shell's read.
    typeKeys(session, "secret\r");
    ASSERT_TRUE(waitForExit(session));
    EXPECT_EQ(session.end.exitStatus, 0) << session.err;
    EXPECT_EQ(session.terminal, c.terminal);
    const termios after = terminalModes(session);
    EXPECT_EQ(sameTerminalModes(session.modesAtStart, after), c.modesRestored)
        << describeTerminalModes(session.modesAtStart) << "\n"
        << describeTerminalModes(after);
    if (!c.modesRestored) {
      // The exclusive or keeps the bits that differ, so this demands that ECHO and no other local
      // flag has changed.
      EXPECT_EQ(session.modesAtStart.c_lflag ^ after.c_lflag, static_cast<tcflag_t>(ECHO));
    }
  }
}

TEST(PtySession, KillsAProgramThatDoesNotEnd) {
  PtySession session(shell("printf waiting; sleep 60"), PtyLayout::outputOnly);
  // When the limit passes, the wait itself kills the program and returns false; the end status and
  // the output collected so far can be read afterwards.
  EXPECT_FALSE(waitForExit(session, 300ms));
  EXPECT_TRUE(session.timedOut);
  EXPECT_EQ(session.end.signal, SIGKILL);
  EXPECT_EQ(session.terminal, "waiting");
}

// A watched directory "data" and, beside it, one whose name only starts so.
struct ProbeFixture {
  // Must stay the first member: the paths below are built from it during initialisation. The log
  // lies beside the watched directory, not in it.
  TempDir top;
  std::string watched = top.at("data");
  std::string other = top.at("database");
  std::string log = top.at("calls.log");
  ProbeFixture() {
    makeDirectory(watched);
    makeDirectory(other);
  }
};

// The watched directory is also the working directory, so a relative name such as "openat=c" means
// a file in it.
RunResult runProbe(const ProbeFixture& fixture, const std::vector<std::string>& calls,
                   const std::optional<FaultSpec>& fault = std::nullopt) {
  ProgramCommand command{TALMIRA_FAULT_PROBE, calls, fixture.watched, {}};
  command.environment =
      faultEnvironment(TALMIRA_FAULTS_LIBRARY, fixture.watched, fixture.log, fault);
  return runProgram({command});
}

// The watched directory itself counts too, as a program opens it to flush
// it; a directory whose name only starts like it does not.
TEST(FaultInterposer, CountsAndLogsOnlyCallsOnWatchedFiles) {
  const ProbeFixture fixture;
  const std::string& d = fixture.watched;
  const RunResult result = runProbe(fixture, {"open=" + d + "/a",
                                              "pwrite=5",
                                              "pread=5",
                                              "read=3",
                                              "write=3",
                                              "ftruncate",
                                              "fdatasync",
                                              "fsync",
                                              "close",
                                              "open=" + fixture.other + "/b",
                                              "pwrite=2",
                                              "close",
                                              "openat=c",
                                              "close",
                                              "creat=" + d + "//./d",
                                              "pwrite=1",
                                              "close",
                                              "openr=" + d + "/d",
                                              "close",
                                              "open=" + d + "/",
                                              "open=" + fixture.other});
  EXPECT_EQ(
      result.out,
      "open ok\npwrite 5\npread 5\nread 3\nwrite 3\nftruncate 0\nfdatasync 0\nfsync 0\nclose 0\n"
      "open ok\npwrite 2\nclose 0\nopenat ok\nclose 0\ncreat ok\npwrite 1\nclose 0\n"
      "openr ok\nclose 0\nopen -1 EISDIR\nopen -1 EISDIR\n");
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Related calls share a counter: read is logged as pread, write as pwrite and fsync as
  // fdatasync, so "read=3" becomes pread 2. Calls in the other directory use up no ordinals, which
  // makes the open of "c" number 2. Paths are logged in normal form, "//./d" as "/d", and the last
  // entry shows that an open that fails with EISDIR counts too.
  const std::vector<FaultLogEntry> expected{
      {"open", 1, d + "/a", "rdwr"}, {"pwrite", 1, d + "/a"},    {"pread", 1, d + "/a"},
      {"pread", 2, d + "/a"},        {"pwrite", 2, d + "/a"},    {"ftruncate", 1, d + "/a"},
      {"fdatasync", 1, d + "/a"},    {"fdatasync", 2, d + "/a"}, {"close", 1, d + "/a"},
      {"open", 2, d + "/c", "rdwr"}, {"close", 2, d + "/c"},     {"open", 3, d + "/d", "wronly"},
      {"pwrite", 3, d + "/d"},       {"close", 3, d + "/d"},     {"open", 4, d + "/d", "rdonly"},
      {"close", 4, d + "/d"},        {"open", 5, d, "rdwr"},
  };
  EXPECT_EQ(readFaultLog(fixture.log), expected);
}

// A stream of the C library, as std::ifstream opens its files, is followed by its descriptor.
TEST(FaultInterposer, FollowsAStreamOpenedWithFopen) {
  const ProbeFixture fixture;
  const std::string file = fixture.watched + "/s";
  // The probe opens with "r+", which doesn't create a missing file. Its reads go straight to the
  // stream's descriptor, so "read=2" is pread 1 and "read=1" is pread 2, the one that fails.
  writeFileBytes(file, "abc");
  const RunResult result =
      runProbe(fixture, {"fopen=" + file, "read=2", "read=1", "fclose"}, FaultSpec{"pread", 2});
  EXPECT_EQ(result.out, "fopen ok\nread 2\nread -1 EIO\nfclose 0\n");
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<FaultLogEntry> expected{
      {"open", 1, file, "rdwr"}, {"pread", 1, file}, {"pread", 2, file}, {"close", 1, file}};
  EXPECT_EQ(readFaultLog(fixture.log), expected);
}

// A standard stream that the program was started with on a watched file, as a shell's
// "< dir/in" or "> dir/out" gives it, is that file.
TEST(FaultInterposer, CountsAStandardStreamStartedOnAWatchedFile) {
  const ProbeFixture fixture;
  const std::string file = fixture.watched + "/in";
  writeFileBytes(file, "abc");
  ProgramCommand command{TALMIRA_FAULT_PROBE, {"stdin", "read=2", "read=1"}, fixture.watched, {}};
  command.environment =
      faultEnvironment(TALMIRA_FAULTS_LIBRARY, fixture.watched, fixture.log, FaultSpec{"pread", 2});
  const RunResult result = runProgram({command, file});
  EXPECT_EQ(result.out, "stdin ok\nread 2\nread -1 EIO\n");
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // There is no open entry, because the descriptor was already open when the program started; the
  // counting begins with the first read.
  const std::vector<FaultLogEntry> expected{{"pread", 1, file}, {"pread", 2, file}};
  EXPECT_EQ(readFaultLog(fixture.log), expected);
}

struct FaultCase {
  FaultSpec fault;
  std::string out;
  int signal;
  // Tells whether the real call took place. For a kill at pwrite 1 it is 8: the bytes are written
  // before the process dies, though the probe never prints that call's line.
  int64_t size;            // of the file afterwards; -1: not there
  std::string lastLogged;  // kind and ordinal of the last counted call
};

TEST(FaultInterposer, InjectsEachModeAtTheChosenCall) {
  // "once" fails the chosen call alone and "persistent" the later ones too, except that EINTR is
  // given a single time, so a retry gets through. "short" carries out half the request: 8 bytes
  // become 4. The error may be a name or a number, as 28 for ENOSPC. After a failed open the
  // descriptor is -1, so the later calls give EBADF and aren't counted, leaving "open 1" as the
  // last entry.
  const FaultCase cases[] = {
      {{"open", 1, "ENOENT", "once"},
       "open -1 ENOENT\npwrite -1 EBADF\npwrite -1 EBADF\npread -1 EBADF\nfdatasync -1 "
       "EBADF\nclose -1 EBADF\n",
       0,
       -1,
       "open 1"},
      {{"pwrite", 2, "28", "once"},
       "open ok\npwrite 8\npwrite -1 ENOSPC\npread 8\nfdatasync 0\nclose 0\n",
       0,
       8,
       "close 1"},
      {{"pwrite", 1, "EIO", "persistent"},
       "open ok\npwrite -1 EIO\npwrite -1 EIO\npread 0\nfdatasync 0\nclose 0\n",
       0,
       0,
       "close 1"},
      {{"pwrite", 1, "EINTR", "persistent"},
       "open ok\npwrite -1 EINTR\npwrite 4\npread 4\nfdatasync 0\nclose 0\n",
       0,
       4,
       "close 1"},
      {{"pwrite", 1, "EIO", "short"},
       "open ok\npwrite 4\npwrite 4\npread 4\nfdatasync 0\nclose 0\n",
       0,
       4,
       "close 1"},
      {{"pread", 1, "EIO", "short"},
       "open ok\npwrite 8\npwrite 4\npread 4\nfdatasync 0\nclose 0\n",
       0,
       8,
       "close 1"},
      {{"fdatasync", 1, "EIO", "once"},
       "open ok\npwrite 8\npwrite 4\npread 8\nfdatasync -1 EIO\nclose 0\n",
       0,
       8,
       "close 1"},
      {{"close", 1, "EIO", "once"},
       "open ok\npwrite 8\npwrite 4\npread 8\nfdatasync 0\nclose -1 EIO\n",
       0,
       8,
       "close 1"},
      {{"pwrite", 1, "EIO", "kill"}, "open ok\n", SIGKILL, 8, "pwrite 1"},
      {{"fdatasync", 1, "EIO", "kill"},
       "open ok\npwrite 8\npwrite 4\npread 8\n",
       SIGKILL,
       8,
       "fdatasync 1"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault.kind + " " + std::to_string(c.fault.nth) + " " + c.fault.error + " " +
                 c.fault.mode);
    // A new fixture for each case gives an empty directory and a separate log, so sizes and
    // ordinals don't carry over.
    const ProbeFixture fixture;
    const std::string file = fixture.watched + "/f";
    const RunResult result =
        runProbe(fixture, {"open=" + file, "pwrite=8", "pwrite=4", "pread=8", "fdatasync", "close"},
                 c.fault);
    EXPECT_EQ(result.out, c.out) << result.err;
    EXPECT_EQ(result.signal, c.signal);
    EXPECT_EQ(fileSize(file), c.size);
    const std::vector<FaultLogEntry> log = readFaultLog(fixture.log);
    // Stops here on an empty log, since back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind + " " + std::to_string(log.back().ordinal), c.lastLogged);
    EXPECT_EQ(log.back().path, file);
  }
}

// fcntl counts as a lock only when it sets one, and only on a watched file.
TEST(FaultInterposer, CountsAndFailsTheLocksOfFcntlAlone) {
  const ProbeFixture fixture;
  const std::string file = fixture.watched + "/f";
  // The fault is set for lock 1. The lock in the other directory and the getfd both succeed
  // without using up that number, so it falls on the first lock of the watched file; the next one
  // is lock 2 and succeeds.
  const RunResult result = runProbe(
      fixture, {"open=" + fixture.other + "/o", "lock", "open=" + file, "getfd", "lock", "lock"},
      FaultSpec{"lock", 1, "EAGAIN", "once"});
  EXPECT_EQ(result.out, "open ok\nlock 0\nopen ok\ngetfd 0\nlock -1 EAGAIN\nlock 0\n")
      << result.err;
  const std::vector<FaultLogEntry> expected{
      {"open", 1, file, "rdwr"}, {"lock", 1, file}, {"lock", 2, file}};
  EXPECT_EQ(readFaultLog(fixture.log), expected);
}

TEST(FaultInterposer, RefusesOpensOfTheListedPathsOnly) {
  const ProbeFixture fixture;
  ProgramCommand command{
      TALMIRA_FAULT_PROBE,
      {"open=/dev/null", "open=" + fixture.other + "//./b", "open=" + fixture.other + "/c", "close",
       "open=" + fixture.watched + "/a"},
      fixture.watched,
      {}};
  // The refusal list works outside the watched directory as well, and compares normalised paths:
  // "//./b" is refused as "/b", while its neighbour "/c" opens. Refused opens aren't counted, so
  // the watched file's open is still number 1.
  command.environment = faultEnvironment(TALMIRA_FAULTS_LIBRARY, fixture.watched, fixture.log,
                                         std::nullopt, {"/dev/null", fixture.other + "/b"});
  const RunResult result = runProgram({command});
  EXPECT_EQ(result.out, "open -1 EACCES\nopen -1 EACCES\nopen ok\nclose 0\nopen ok\n")
      << result.err;
  const std::vector<FaultLogEntry> expected{{"open", 1, fixture.watched + "/a", "rdwr"}};
  EXPECT_EQ(readFaultLog(fixture.log), expected);
}

TEST(FaultInterposer, RefusesAnUnknownSetting) {
  const ProbeFixture fixture;
  const RunResult result =
      runProbe(fixture, {"open=" + fixture.watched + "/f"}, FaultSpec{"pwrite", 1, "ENOPE"});
  // Status 125 sets this apart from the probe's own 0 and 2. The empty output shows that the run
  // ended before the probe reported its first call, and the message must name the setting at
  // fault.
  EXPECT_EQ(result.exitStatus, 125);
  EXPECT_NE(result.err.find("TALMIRA_FAULT_ERRNO"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace talmira::test
