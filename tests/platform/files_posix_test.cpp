// The POSIX file half's opens on real files: what an open gives of the file it opened.
#include "platform/platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace talmira {
namespace {

struct OpenCase {
  const char* what;
  std::function<OsFault(OsFile&)> open;
  std::string path;
};

// An OsFile is the file just opened, whatever the caller's record held before: here the record
// of another file that this one locked and closed, as a caller that reuses its record has it.
TEST(PosixOpens, AnOpenGivesTheFileItOpenedAndNothingOfAnEarlierOne) {
  test::TempDir scratch;
  test::writeFileBytes(scratch.at("held"), "held file");
  test::writeFileBytes(scratch.at("opened"), "opened");
  OsFile earlier;
  ASSERT_EQ(openFile(scratch.at("held"), FileAccess::readWrite, earlier), OsFault::none);
  ASSERT_EQ(lockFile(earlier, FileLock::exclusive), OsFault::none);
  ASSERT_EQ(closeFile(earlier), OsFault::none);

  const std::string opened = scratch.at("opened");
  const OpenCase cases[] = {
      {"openFile, a file", [&](OsFile& f) { return openFile(opened, FileAccess::readOnly, f); },
       opened},
      {"openPlainFile, a file",
       [&](OsFile& f) { return openPlainFile(opened, PlainOpen::reading, f); }, opened},
      {"openFile, a device",
       [](OsFile& f) { return openFile("/dev/null", FileAccess::readOnly, f); }, "/dev/null"},
      {"openPlainFile, a device",
       [](OsFile& f) { return openPlainFile("/dev/null", PlainOpen::reading, f); }, "/dev/null"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat info {};
    ASSERT_EQ(::stat(c.path.c_str(), &info), 0);
    const bool regular = S_ISREG(info.st_mode);
    OsFile file = earlier;
    ASSERT_EQ(c.open(file), OsFault::none);
    EXPECT_FALSE(file.locked);
    EXPECT_EQ(file.isDevice, !regular);
    EXPECT_EQ(file.length, regular ? info.st_size : 0);
    EXPECT_EQ(file.identity.volume, regular ? info.st_dev : 0);
    EXPECT_EQ(file.identity.idLow, regular ? info.st_ino : 0);
    EXPECT_EQ(file.identity.idHigh, 0u);
    EXPECT_EQ(closeFile(file), OsFault::none);
  }
}

}  // namespace
}  // namespace talmira
