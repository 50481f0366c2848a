// Who may read a history, a page or a feed after a recording replaced it: the new file has the old
// one's permission bits, group and owner whatever the runner's umask, as far as the runner may give
// them; a file made for the first time has the mode that the umask leaves.
#include "standings_fixture.h"
#include "support/small_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace talmira::test {
namespace {

constexpr uid_t otherOwner = 4242;
constexpr gid_t otherGroup = 4343;
constexpr uid_t nobody = 65534;  // RunAs::ordinaryUser, in no group but its own
constexpr gid_t nobodyGroup = 65534;
constexpr char oldHistory[] = "turn,rank,race,name,score,planets\r\n1,1,5,Old Guard,12.5,4\r\n";

// The process's umask for as long as the object lives; children started meanwhile inherit it.
struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : before(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;
  mode_t before;
};

// Mode, owner and group as the file system holds them.
struct Access {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  bool operator==(const Access&) const = default;
};

void PrintTo(const Access& access, std::ostream* out) {
  *out << std::oct << "0" << access.mode << std::dec << " " << access.owner << ":" << access.group;
}

Access accessOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {info.st_mode & 07777, info.st_uid, info.st_gid};
}

void giveAccess(const std::string& path, const Access& access) {
  ASSERT_EQ(::chown(path.c_str(), access.owner, access.group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), access.mode), 0) << path;
}

// A recording of turn 2 into a history, a page and a feed that stand in one folder, which the
// user nobody may write.
struct Recording {
  Recording() {
    changeMode(scratch.path, 0777);
    writeGame(game, smallGame(2));
  }

  RunResult run(mode_t mask, RunAs user) const {
    const ScopedUmask umask(mask);
    return runProgram({{TALMIRA_STANDINGS_BINARY,
                        {"--history", history, "--html", page, game},
                        "",
                        {},
                        0,
                        user}});
  }

  TempDir scratch;
  std::string game = scratch.at("game");
  std::string history = scratch.at("history.csv");
  std::string page = scratch.at("page.html");
  std::string feed = scratch.at("talmira-standings.atom");
};

const mode_t umasks[] = {077, 022};

// Root may give each file back to its owner and group: the page and the feed that a web
// server's group reads, and a history that nobody else may read, stay so under either umask.
TEST(StandingsAccess, RootKeepsModeGroupAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to other users";
  for (const mode_t mask : umasks) {
    SCOPED_TRACE("umask 0" + std::to_string(mask / 8) + std::to_string(mask % 8));
    const Recording recording;
    writeFileBytes(recording.history, oldHistory);
    writeFileBytes(recording.page, "old page");
    writeFileBytes(recording.feed, "old feed");
    const Access page{0640, 0, otherGroup};
    const Access history{0640, otherOwner, otherGroup};
    const Access feed{0604, otherOwner, 0};
    giveAccess(recording.page, page);
    giveAccess(recording.history, history);
    giveAccess(recording.feed, feed);
    const RunResult result = recording.run(mask, RunAs::caller);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(readFileBytes(recording.history), oldHistory);
    EXPECT_NE(readFileBytes(recording.page), "old page");
    EXPECT_NE(readFileBytes(recording.feed), "old feed");
    EXPECT_EQ(accessOf(recording.page), page);
    EXPECT_EQ(accessOf(recording.history), history);
    EXPECT_EQ(accessOf(recording.feed), feed);

    const Recording first;
    ASSERT_EQ(first.run(mask, RunAs::caller).exitStatus, 0);
    const Access made{0666 & ~mask, 0, 0};
    EXPECT_EQ(accessOf(first.page), made);
    EXPECT_EQ(accessOf(first.history), made);
    EXPECT_EQ(accessOf(first.feed), made);
  }
}

// An ordinary user keeps the mode of its own file. It may give a file neither to another owner
// nor to a group it is not in: the new file is the runner's, and the old group's rights are
// given to no other group.
TEST(StandingsAccess, AnOrdinaryUserKeepsWhatItMayGive) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a program as another user";
  for (const mode_t mask : umasks) {
    SCOPED_TRACE("umask 0" + std::to_string(mask / 8) + std::to_string(mask % 8));
    const Recording recording;
    writeFileBytes(recording.history, oldHistory);
    writeFileBytes(recording.page, "old page");
    const Access history{0640, nobody, nobodyGroup};
    giveAccess(recording.history, history);
    giveAccess(recording.page, {0664, otherOwner, otherGroup});
    writeFileBytes(recording.feed, "old feed");
    giveAccess(recording.feed, {0640, otherOwner, nobodyGroup});
    const RunResult result = recording.run(mask, RunAs::ordinaryUser);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(readFileBytes(recording.page), "old page");
    EXPECT_EQ(accessOf(recording.history), history);
    EXPECT_EQ(accessOf(recording.page), (Access{0604, nobody, nobodyGroup}));
    EXPECT_NE(readFileBytes(recording.feed), "old feed");
    EXPECT_EQ(accessOf(recording.feed), (Access{0640, nobody, nobodyGroup}));

    const Recording first;
    ASSERT_EQ(first.run(mask, RunAs::ordinaryUser).exitStatus, 0);
    const Access made{0666 & ~mask, nobody, nobodyGroup};
    EXPECT_EQ(accessOf(first.page), made);
    EXPECT_EQ(accessOf(first.history), made);
    EXPECT_EQ(accessOf(first.feed), made);
  }
}

}  // namespace
}  // namespace talmira::test
