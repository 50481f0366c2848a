// The program on a terminal: the closing prompt after a failure, and how
// the standings show there.
#include "base/ascii_case.h"
#include "game_fixture.h"
#include "support/pty_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace talmira::test {
namespace {

using namespace std::chrono_literals;

const char prompt[] = "Hit any key to return to system";

ProgramCommand talmiraCommand(const std::vector<std::string>& arguments,
                              std::vector<EnvChange> environment = {}) {
  return {TALMIRA_BINARY, arguments, "", std::move(environment)};
}

std::string missingDirectoryReport(const std::string& directoryText) {
  return titleBlock(directoryText) + failureReport("Path not found", "0003:0001");
}

TEST(Terminal, AFailureWaitsForAKeyAndPutsTheTerminalBack) {
  TempDir dir;
  PtySession session(talmiraCommand({dir.at("gone")}), PtyLayout::inputAndOutput);
  ASSERT_TRUE(waitForOutput(session, prompt));
  EXPECT_TRUE(stillRunningAfter(session, 300ms));
  typeKeys(session, "q");
  ASSERT_TRUE(waitForExit(session));
  EXPECT_EQ(session.end.exitStatus, 1);
  const std::string directoryText = upperCased(dir.path + "/GONE\\");
  // The key is not echoed; a line break follows it.
  EXPECT_EQ(session.terminal, missingDirectoryReport(directoryText) + "\r\n" + prompt + "\r\n");
  EXPECT_TRUE(sameTerminalModes(terminalModes(session), session.modesAtStart))
      << describeTerminalModes(terminalModes(session));
}

TEST(Terminal, KeysTypedBeforeThePromptDoNotEndTheWait) {
  PtySession session(talmiraCommand({"/nonexistent-talmira-dir"}), PtyLayout::inputAndOutput);
  typeKeys(session, "abc\r");
  ASSERT_TRUE(waitForOutput(session, prompt));
  EXPECT_TRUE(stillRunningAfter(session, 400ms));
  // Ctrl-C is a key like any other here.
  typeKeys(session, "\x03");
  ASSERT_TRUE(waitForExit(session));
  EXPECT_EQ(session.end.exitStatus, 1);
  EXPECT_TRUE(sameTerminalModes(terminalModes(session), session.modesAtStart));
}

// The wait reads its key with line editing off; false when the program
// ended or the time passed first.
bool waitForKeyMode(PtySession& session) {
  const Clock::time_point deadline = Clock::now() + 20s;
  while ((terminalModes(session).c_lflag & ICANON) != 0) {
    if (!stillRunningAfter(session, 5ms) || Clock::now() > deadline) return false;
  }
  return true;
}

// A signal that ends the program during the wait ends it as it would have
// (the same signal, seen by the parent), with the terminal as it was.
TEST(Terminal, ASignalDuringTheWaitPutsTheTerminalBack) {
  struct Case {
    int signal;
    bool ignored;  // by the caller, before the program started
  };
  const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : ""));
    const std::string trap = c.ignored ? "trap '' " + std::to_string(c.signal) + "; " : "";
    PtySession session(
        {"/bin/sh",
         {"-c", trap + "exec \"$0\" \"$1\"", TALMIRA_BINARY, "/nonexistent-talmira-dir"}},
        PtyLayout::inputAndOutput);
    ASSERT_TRUE(waitForOutput(session, prompt));
    ASSERT_TRUE(waitForKeyMode(session));
    ASSERT_EQ(::kill(session.pid, c.signal), 0);
    if (c.ignored) {
      EXPECT_TRUE(stillRunningAfter(session, 200ms));
      typeKeys(session, "q");
    }
    ASSERT_TRUE(waitForExit(session));
    EXPECT_EQ(session.end.signal, c.ignored ? 0 : c.signal);
    EXPECT_EQ(session.end.exitStatus, c.ignored ? 1 : -1);
    EXPECT_TRUE(sameTerminalModes(terminalModes(session), session.modesAtStart))
        << describeTerminalModes(terminalModes(session));
  }
}

// Stopped during the wait, the program leaves the terminal as it was; when
// it goes on, it waits for its key again. A shell with job control runs it,
// so that its process group can stop.
TEST(Terminal, StoppedDuringTheWaitThenContinued) {
  PtySession session(
      {"/bin/sh",
       {"-c", "set -m; \"$0\" /nonexistent-talmira-dir; printf stopped; read line; fg",
        TALMIRA_BINARY},
       "",
       {}},
      PtyLayout::inputAndOutput);
  ASSERT_TRUE(waitForOutput(session, prompt)) << session.err;
  ASSERT_TRUE(waitForKeyMode(session));
  const pid_t program = ::tcgetpgrp(session.master);
  ASSERT_GT(program, 0);
  ASSERT_NE(program, session.pid);
  ASSERT_EQ(::kill(-program, SIGTSTP), 0);
  ASSERT_TRUE(waitForOutput(session, "stopped")) << session.err;
  EXPECT_TRUE(sameTerminalModes(terminalModes(session), session.modesAtStart))
      << describeTerminalModes(terminalModes(session));
  // The shell's read takes a line; then fg continues the program.
  typeKeys(session, "\r");
  ASSERT_TRUE(waitForKeyMode(session)) << session.err;
  typeKeys(session, "q");
  ASSERT_TRUE(waitForExit(session));
  EXPECT_EQ(session.end.exitStatus, 1) << session.err;
  EXPECT_TRUE(sameTerminalModes(terminalModes(session), session.modesAtStart))
      << describeTerminalModes(terminalModes(session));
}

TEST(Terminal, NoPromptUnlessBothStreamsAreTheTerminal) {
  for (PtyLayout layout : {PtyLayout::inputOnly, PtyLayout::outputOnly}) {
    PtySession session(talmiraCommand({"/nonexistent-talmira-dir"}), layout);
    ASSERT_TRUE(waitForExit(session, 5s));
    EXPECT_EQ(session.end.exitStatus, 1);
    const std::string& out = layout == PtyLayout::inputOnly ? session.out : session.terminal;
    EXPECT_EQ(out, missingDirectoryReport("/NONEXISTENT-TALMIRA-DIR\\"));
  }
}

TEST(Terminal, ASuccessfulRunAsksNothing) {
  TempDir dir;
  PtySession session(talmiraCommand({dir.path}), PtyLayout::inputAndOutput);
  ASSERT_TRUE(waitForExit(session, 5s));
  EXPECT_EQ(session.end.exitStatus, 0);
  EXPECT_EQ(session.terminal.find(prompt), std::string::npos);
  EXPECT_EQ(session.terminal.substr(session.terminal.size() - 15), "\r\nTurno 0\r\n\r\n\r\n");
}

// Player-chosen names can carry control codes; a terminal sees glyphs.
TEST(Terminal, NameBytesShowAsGlyphsOnATerminalAndAsTheyAreElsewhere) {
  TempDir dir;
  Game game;
  game.names[0] = "\x1b[2J\x82t\xe9 Crown";
  game.active[0] = 1;
  writeGame(dir.path, game);
  const std::string name = game.names[0] + std::string(20 - game.names[0].size(), ' ');
  const std::string tail = "    0.0\r\n\r\n";
  struct Case {
    const char* locale;
    std::string shown;
  };
  const Case cases[] = {
      {"C.UTF-8", "\xE2\x86\x90[2J\xC3\xA9t\xCE\x98 Crown" + std::string(7, ' ')},
      {"C", "?[2J?t? Crown" + std::string(7, ' ')},
  };
  for (const Case& c : cases) {
    PtySession session(talmiraCommand({dir.path}, {{"LC_ALL", c.locale}, {"LANG", c.locale}}),
                       PtyLayout::outputOnly);
    ASSERT_TRUE(waitForExit(session, 5s));
    std::string expected = c.shown + tail;
    ASSERT_GE(session.terminal.size(), expected.size());
    EXPECT_EQ(session.terminal.substr(session.terminal.size() - expected.size()), expected)
        << c.locale;
    EXPECT_EQ(session.terminal.find('\x1b'), std::string::npos);
  }
  RunResult piped = runTalmira({dir.path});
  EXPECT_EQ(piped.out.substr(piped.out.size() - name.size() - tail.size()), name + tail);
}

}  // namespace
}  // namespace talmira::test
