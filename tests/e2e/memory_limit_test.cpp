// The whole job under an address-space limit, in 4 KB steps from the lowest
// limit at which the program starts at all to where it plainly has room:
// every run does the whole job or reports "Out of memory" with exit status
// 1; none dies by a signal, and none damages a host, log or message file.
#include "host_with_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace talmira::test {
namespace {

constexpr uint64_t step = 4096;
// The run's largest allocation is a directory listing's buffer of 32 KB;
// twice that in completed runs one after the other is room for all of them.
constexpr int completionsThatShowRoom = 16;
const std::string oldLog = "the log of an earlier run\r\n";

// The game of eleven races with messages, its log from an earlier run, and
// its names in capitals, as DOS tools leave them: finding race.nm then
// takes a directory listing, the run's largest allocation.
void prepare(const HostWithMessages& host) {
  host.restore();
  writeFileBytes(host.dir.at("talmira.log"), oldLog);
  if (std::rename(host.dir.at("race.nm").c_str(), host.dir.at("RACE.NM").c_str()) != 0) {
    throw std::runtime_error("cannot rename race.nm");
  }
}

struct LimitedRun {
  bool started = false;  // the system could start the program and load its libraries
  RunResult result;
};

// The allocator's usual padding takes 128 KB at the first allocation and so
// hides every later one; without it, each allocation of the run meets the
// limit in turn. Both are swept: with the padding, memory runs out before the
// run's first step.
enum class Padding : uint8_t { usual, none };

void PrintTo(Padding padding, std::ostream* out) {
  *out << (padding == Padding::usual ? "usual padding" : "no padding");
}

LimitedRun runLimited(const HostWithMessages& host, uint64_t limit, Padding padding) {
  prepare(host);
  RunRequest request;
  std::vector<EnvChange> environment;
  if (padding == Padding::none) environment.push_back({"GLIBC_TUNABLES", "glibc.malloc.top_pad=0"});
  request.command = {TALMIRA_BINARY, {host.dir.path}, "", environment, limit};
  LimitedRun run;
  try {
    run.result = runProgram(request);
  } catch (const std::runtime_error&) {
    return run;  // the exec itself found no room
  }
  // Below the program's own start the loader gives up (exit status 127) or
  // the new process cannot even be set up (a signal, nothing written).
  const RunResult& r = run.result;
  run.started = r.exitStatus != 127 &&
                (r.exitStatus == 0 || r.exitStatus == 1 || !r.out.empty() || !r.err.empty());
  return run;
}

bool isOutOfMemoryReport(const std::string& report) {
  const std::string placed = "Out of memory in module TALMIRA  at address ";
  return report == "Out of memory" ||
         (report.starts_with(placed) && report.size() == placed.size() + 9 &&
          report[placed.size() + 4] == ':');
}

class MemoryLimit : public ::testing::TestWithParam<Padding> {};

TEST_P(MemoryLimit, EveryRunDoesTheWholeJobOrReportsOutOfMemory) {
  if (sanitizedBuild) GTEST_SKIP() << "the sanitizers' shadow memory needs no address-space limit";
  const Padding padding = GetParam();
  HostWithMessages host;
  LimitedRun clean = runLimited(host, 0, padding);
  ASSERT_EQ(clean.result.exitStatus, 0) << clean.result.out;
  const std::string cleanOut = clean.result.out;
  const std::string cleanLog = readFileBytes(host.dir.at("talmira.log"));
  ASSERT_EQ(host.expectCountedAsBefore("clean run"), host.oldCount() + HostWithMessages::races);

  // The lowest limit at which the program starts, to the step.
  uint64_t low = 0;
  uint64_t high = 1024 * 1024 * 1024 / step;
  ASSERT_TRUE(runLimited(host, high * step, padding).started);
  while (high - low > 1) {
    uint64_t middle = (low + high) / 2;
    (runLimited(host, middle * step, padding).started ? high : low) = middle;
  }

  int completedInARow = 0;
  int outOfMemory = 0;
  uint64_t limit = high * step;
  for (; completedInARow < completionsThatShowRoom; limit += step) {
    ASSERT_LT(limit, high * step + 16 * 1024 * 1024) << "the job never completes";
    const std::string what = "limit " + std::to_string(limit / 1024) + " KB";
    LimitedRun run = runLimited(host, limit, padding);
    const RunResult& result = run.result;
    ASSERT_TRUE(run.started) << what << ": exit " << result.exitStatus << ", signal "
                             << result.signal << "\n"
                             << result.err;
    EXPECT_EQ(result.signal, 0) << what << "\n" << result.out << result.err;
    EXPECT_FALSE(fileExists(host.dir.at("race.nm"))) << what;
    EXPECT_EQ(readFileBytes(host.dir.at("RACE.NM")), host.files[0]) << what;
    for (int i = 1; i < 5; ++i) {
      EXPECT_EQ(readFileBytes(host.dir.at(HostWithMessages::names[i])), host.files[i]) << what;
    }
    int16_t counted = host.expectCountedAsBefore(what);
    std::string log = readFileBytes(host.dir.at("talmira.log"));
    if (result.exitStatus == 0) {
      ++completedInARow;
      EXPECT_EQ(result.out, cleanOut) << what;
      EXPECT_EQ(log, cleanLog) << what;
      EXPECT_EQ(counted, host.oldCount() + HostWithMessages::races) << what;
    } else {
      completedInARow = 0;
      ++outOfMemory;
      EXPECT_EQ(result.exitStatus, 1) << what;
      const std::string report = lastReport(result);
      EXPECT_TRUE(isOutOfMemoryReport(report)) << what << ": " << report;
      // What came before the report is what a clean run shows up to there.
      size_t shown = result.out.size() - std::min(result.out.size(), report.size() + 4);
      EXPECT_TRUE(cleanOut.starts_with(result.out.substr(0, shown))) << what << "\n" << result.out;
      EXPECT_TRUE(log == oldLog || log == cleanLog) << what << "\n" << log;
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(outOfMemory, 0) << "the limit never took effect";
}

INSTANTIATE_TEST_SUITE_P(Padding, MemoryLimit, ::testing::Values(Padding::usual, Padding::none),
                         [](const ::testing::TestParamInfo<Padding>& param) {
                           return param.param == Padding::usual ? "Usual" : "None";
                         });

}  // namespace
}  // namespace talmira::test
