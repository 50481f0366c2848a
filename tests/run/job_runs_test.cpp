// A process that runs the job again and again, as the fuzzers do, starts
// each run afresh: a run on a second directory gives exactly what the same
// game gave in the first, on either half of the platform's files.
#include "hostdata/file_layer_fixture.h"
#include "support/ring_game.h"

#include <string>

namespace talmira::test {
namespace {

class JobRuns : public FileHalfTest {
 protected:
  // The game's files spelled in capitals, as DOS tools leave them.
  void writeGameIn(const std::string& directory) const {
    for (const auto& [name, bytes] : ringGameFiles(77)) {
      std::string capitals = name;
      for (char& c : capitals) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      writeBytes(directory + "/" + capitals, bytes);
    }
  }
};

// The first run finds ONE under the working directory, which it lists; the
// second runs from another working directory on TWO, made after that listing.
TEST_P(JobRuns, ASecondRunInTheProcessStartsAfresh) {
  makeDirectory("ONE");
  writeGameIn("ONE");
  std::string first;
  enterDirectory();
  int firstStatus = runJob("one", first);
  leaveDirectory();
  ASSERT_EQ(firstStatus, 0) << first;

  makeDirectory("TWO");
  writeGameIn("TWO");
  makeDirectory("elsewhere");
  std::string second;
  enterDirectory("elsewhere");
  int secondStatus = runJob("../two", second);
  leaveDirectory();
  ASSERT_EQ(secondStatus, 0) << second;

  const std::string named = "Processing data in ONE\\";
  size_t at = first.find(named);
  ASSERT_NE(at, std::string::npos) << first;
  EXPECT_EQ(second, first.replace(at, named.size(), "Processing data in ../TWO\\"));
  for (const char* name : {"messpnt.ext", "mess.ext", "talmira.log"}) {
    EXPECT_EQ(readBytes(std::string("TWO/") + name), readBytes(std::string("ONE/") + name)) << name;
  }
  std::string texts;
  for (int race = 0; race < ringGameRaces; ++race) texts += ringGameMessage(77);
  EXPECT_EQ(readBytes("TWO/mess.ext"), texts);
}

INSTANTIATE_TEST_SUITE_P(FileHalves, JobRuns, ::testing::Values(std::string(linkedFileHalf())),
                         nameOfHalf);

}  // namespace
}  // namespace talmira::test
