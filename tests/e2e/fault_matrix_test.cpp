// Every file system call of a whole 11-race job, failed in turn (that call
// alone, or it and every later call of its kind) and then cut short by a
// crash right after it. The calls are enumerated from a
// recorded clean run, so the matrix follows the program as it changes.
// After each fault: the failure that the errno gives for that call, exit
// status 1; the index counts the old messages only or the old plus all new
// ones, and every old byte is intact; and the next clean run appends its
// eleven messages right after whatever was counted.
#include "base/ascii_case.h"
#include "host_with_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <ostream>
#include <vector>

namespace talmira::test {
namespace {

const HostWithMessages& pristine() {
  static const HostWithMessages host;
  return host;
}

// The phase and call of the run in which each file is opened.
std::string placeOf(const std::string& path) {
  const std::map<std::string, std::string> places = {
      {"race.nm", "0003:0001"},     {"gen.hst", "0003:0002"},    {"nextturn.hst", "0003:0003"},
      {"pdata.hst", "0004:0001"},   {"xyplan.dat", "0004:0001"}, {"talmira.log", "0006:0001"},
      {"messpnt.ext", "0007:0002"}, {"mess.ext", "0007:0002"}};
  for (const auto& [name, place] : places) {
    if (endsWith(path, "/" + name)) return place;
  }
  return "?";
}

// The failure text that the errno gives for the call; none where the run
// gets by without the call.
std::string messageOf(const std::string& kind, const std::string& error, const std::string& path,
                      const std::string& mode) {
  if (error == "EIO") return "Device I/O error";
  // A lock held a moment by another (EAGAIN, EACCES) is waited for; where the
  // file system keeps no locks (ENOLCK, EINVAL, EOPNOTSUPP) the run goes on
  // without one.
  if (kind == "lock") return error == "ENOSPC" ? "Disk full" : "";
  // A refused open is tried again, unless the retry is refused too: a host
  // file, opened for reading only first, then for reading and writing; a
  // message file for writing only, which is fine for the texts, as they are
  // only written, while the index is read first, which a write-only open
  // refuses. The log is opened once.
  if (error == "EACCES") {
    bool hostFile = std::any_of(hostFiles.begin(), hostFiles.end(), [&](const char* name) {
      return endsWith(path, std::string("/") + name);
    });
    bool retried = hostFile || endsWith(path, "/mess.ext");
    return kind == "open" && mode == "once" && retried ? "" : "Path/File access error";
  }
  // ENOSPC: a refused open is no full disk; only the log's open says "Too many files".
  if (kind == "open")
    return endsWith(path, "/talmira.log") ? "Too many files" : "Path/File access error";
  return "Disk full";
}

// The mode is "once" (only the nth call of the kind fails) or "persistent"
// (the nth and every later one).
struct MatrixCase {
  const char* kind;
  const char* error;
  const char* mode;
};

// The name of a case in test listings, the same from build to build.
void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << c.kind << ' ' << c.error << ' ' << c.mode;
}

std::vector<MatrixCase> matrixCases(const char* mode) {
  std::vector<MatrixCase> cases;
  for (const char* kind : {"open", "pread", "pwrite", "ftruncate", "fdatasync", "close"}) {
    for (const char* error : {"ENOSPC", "EIO", "EACCES"}) cases.push_back({kind, error, mode});
  }
  // A lock held for good would be waited for 30 seconds: the in-process tests
  // hold it with a ShorterLockWait, and tests/memory takes the whole wait on
  // its clock.
  for (const char* error :
       {"ENOSPC", "EIO", "EACCES", "EAGAIN", "ENOLCK", "EINVAL", "EOPNOTSUPP"}) {
    bool held = std::string(error) == "EACCES" || std::string(error) == "EAGAIN";
    if (!held || std::string(mode) == "once") cases.push_back({"lock", error, mode});
  }
  return cases;
}

// Under the sanitizers, whose runs cost some five times as long, a row
// fails and a kill follows, of the calls of each kind, the first and the last
// on each file and every eighth: the planet walk alone makes a thousand
// reads, each a failing and a clean run.
constexpr int sanitizedShare = 8;

bool madeInThisBuild(const HostWithMessages& game, const std::string& kind, int nth) {
  if (!sanitizedBuild || nth % sanitizedShare == 0) return true;
  const std::string& path = game.call(kind, nth).path;
  bool earlier = false;
  bool later = false;
  for (const FaultLogEntry& entry : game.calls) {
    if (entry.kind != kind || entry.path != path) continue;
    earlier = earlier || entry.ordinal < nth;
    later = later || entry.ordinal > nth;
  }
  return !earlier || !later;
}

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrix, EveryCallOfTheRunFailed) {
  const HostWithMessages& game = pristine();
  const MatrixCase& c = GetParam();
  int calls = game.callsOf(c.kind);
  ASSERT_GT(calls, 0);
  int failedCalls = 0;
  for (int nth = 1; nth <= calls; ++nth) {
    if (!madeInThisBuild(game, c.kind, nth)) continue;
    ++failedCalls;
    const FaultLogEntry& call = game.call(c.kind, nth);
    std::string what = std::string(c.kind) + " call " + std::to_string(nth) + " of " +
                       std::to_string(calls) + " failing with " + c.error + " (" + c.mode +
                       ") on " + call.path;
    game.restore();
    RunResult failed = runTalmira({game.dir.path}, "",
                                  faultEnvironment(TALMIRA_FAULTS_LIBRARY, game.dir.path, "",
                                                   FaultSpec{c.kind, nth, c.error, c.mode}));
    std::string message = messageOf(c.kind, c.error, call.path, c.mode);
    if (message.empty()) {
      EXPECT_EQ(failed.exitStatus, 0) << what << "\n" << failed.out;
    } else {
      ASSERT_TRUE(endsWith(failed.out, failureReport(message, placeOf(call.path)))) << what << "\n"
                                                                                    << failed.out;
      EXPECT_EQ(failed.exitStatus, 1) << what;
    }
    int16_t counted = game.expectCountedAsBefore(what);
    game.expectCleanRunRecovers(counted, what);
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << failedCalls << " faults injected";
  if (failedCalls < calls)
    std::cout << " (sanitizer build: " << failedCalls << " of " << calls << " calls)";
  std::cout << "\n";
}

std::string caseName(const ::testing::TestParamInfo<MatrixCase>& param) {
  return std::string(param.param.kind) + "_" + param.param.error;
}

INSTANTIATE_TEST_SUITE_P(Once, FaultMatrix, ::testing::ValuesIn(matrixCases("once")), caseName);
INSTANTIATE_TEST_SUITE_P(Persistent, FaultMatrix, ::testing::ValuesIn(matrixCases("persistent")),
                         caseName);

// The console of a clean run, and the number of calls made before the old
// log is cut: up to there a killed run has shown the title block, from there
// on the whole echo as well.
struct CleanConsole {
  std::string title;
  std::string whole;
  size_t callsBeforeTheCut = 0;
};

const CleanConsole& cleanConsole() {
  static const CleanConsole console = [] {
    const HostWithMessages& game = pristine();
    game.restore();
    CleanConsole clean;
    clean.whole = runTalmira({game.dir.path}).out;
    clean.title = titleBlock(upperCased(game.dir.path + "\\"));
    while (clean.callsBeforeTheCut < game.calls.size()) {
      const FaultLogEntry& call = game.calls[clean.callsBeforeTheCut];
      if (call.kind == "ftruncate" && endsWith(call.path, "/talmira.log")) break;
      ++clean.callsBeforeTheCut;
    }
    return clean;
  }();
  return console;
}

// The process killed right after each call in turn: whatever it wrote is
// kept by the system, and nothing else is; the console shows what the run
// had written before that call.
class CrashPoints : public ::testing::TestWithParam<int> {};

constexpr int crashShards = 4;

TEST_P(CrashPoints, EveryCallOfTheRunThenAKill) {
  const HostWithMessages& game = pristine();
  const CleanConsole& console = cleanConsole();
  ASSERT_GT(game.calls.size(), 1000u);
  ASSERT_TRUE(console.whole.starts_with(console.title));
  ASSERT_LT(console.callsBeforeTheCut, game.calls.size());
  // The calls this build kills after, shared out among the shards in turn.
  std::vector<size_t> killedAfter;
  for (size_t i = 0; i < game.calls.size(); ++i) {
    if (madeInThisBuild(game, game.calls[i].kind, game.calls[i].ordinal)) killedAfter.push_back(i);
  }
  size_t kills = 0;
  for (size_t k = static_cast<size_t>(GetParam()); k < killedAfter.size(); k += crashShards) {
    const size_t i = killedAfter[k];
    const FaultLogEntry& call = game.calls[i];
    ++kills;
    std::string what =
        "killed after " + call.kind + " " + std::to_string(call.ordinal) + " on " + call.path;
    game.restore();
    RunResult killed =
        runTalmira({game.dir.path}, "",
                   faultEnvironment(TALMIRA_FAULTS_LIBRARY, game.dir.path, "",
                                    FaultSpec{call.kind, call.ordinal, "EIO", "kill"}));
    ASSERT_EQ(killed.signal, SIGKILL) << what;
    EXPECT_EQ(killed.out, i < console.callsBeforeTheCut ? console.title : console.whole) << what;
    int16_t counted = game.expectCountedAsBefore(what);
    game.expectCleanRunRecovers(counted, what);
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << kills << " kills, of " << killedAfter.size() << " in all";
  if (killedAfter.size() < game.calls.size())
    std::cout << " (sanitizer build: after " << killedAfter.size() << " of the run's "
              << game.calls.size() << " calls)";
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, CrashPoints, ::testing::Range(0, crashShards));

}  // namespace
}  // namespace talmira::test
