// What POSIX makes of names written for DOS or Windows, through the built
// program: a drive letter names no drive here, and /? is no option and no
// forbidden name, only a directory that is not there; nor is a name that
// ends in a blank refused.
#include "game_fixture.h"

#include <gtest/gtest.h>

namespace talmira::test {
namespace {

TEST(PosixNames, DrivesAndQuestionMarksReportAtTheFirstOpen) {
  TempDir dir;
  struct Case {
    std::string argument;
    std::string report;
  };
  const Case cases[] = {
      {"/?", "Path not found in module TALMIRA  at address 0003:0001"},
      {"c:\\games", "Device unavailable in module TALMIRA  at address 0003:0001"},
      // A blank at the end is part of the name: no request for the version.
      {"--version ", "Path not found in module TALMIRA  at address 0003:0001"},
  };
  for (const Case& c : cases) {
    RunResult result = runTalmira({c.argument}, dir.path);
    EXPECT_EQ(lastReport(result), c.report) << c.argument;
    EXPECT_EQ(result.exitStatus, 1) << c.argument;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace talmira::test
