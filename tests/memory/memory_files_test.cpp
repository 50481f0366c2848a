// The in-memory file system through the platform's own interface: the
// answers the POSIX half gives in the same situations, the letter-case
// matching, and the journal with what of it is on the disk.
#include "support/memory_files.h"
#include "platform/platform.h"
#include "support/memory_console.h"
#include "support/power_cut_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talmira::test {
namespace {

// Each test starts from a disk of three files, 10 + 5 + 5 bytes. Two of the names differ only in
// letter case, for the matching test. The tests act through the platform's calls and then look
// into memoryFiles() for the effect.
class MemoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    DiskImage disk;
    disk.directories.insert("/d");
    disk.files["/d/f"] = "0123456789";
    disk.files["/d/RACE.NM"] = "upper";
    disk.files["/d/Race.nm"] = "mixed";
    loadMemoryDisk(disk);
  }

  // A failed open is reported with its path but does not stop the test; the handle is returned
  // either way.
  OsFile opened(const std::string& path, FileAccess access = FileAccess::readWrite) {
    OsFile file;
    EXPECT_EQ(openFile(path, access, file), OsFault::none) << path;
    return file;
  }

  // The buffer starts as count zeros and is cut to the bytes transferred, so a read at the end of
  // the file gives a shorter string, not one padded with zeros.
  std::string read(const OsFile& file, uint32_t count, int64_t offset) {
    std::string bytes(count, '\0');
    OsTransfer transfer = readFileAt(file, reinterpret_cast<uint8_t*>(bytes.data()), count, offset);
    EXPECT_EQ(transfer.fault, OsFault::none);
    return bytes.substr(0, transfer.done);
  }

  OsTransfer write(const OsFile& file, const std::string& bytes, int64_t offset) {
    return writeFileAt(file, reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<uint32_t>(bytes.size()), offset);
  }
};

TEST_F(MemoryFiles, AnswersAsTheSystemDoes) {
  memoryFiles().directories["/d/sub"] = {};
  memoryFiles().files["/d/locked"] = {"ro", true};
  struct Case {
    const char* what;
    const char* path;
    FileAccess access;
    OsFault fault;
  };
  // A missing last name and a missing directory before it give different faults. A file where a
  // directory is needed, as f in /d/f/g, counts as the second.
  const Case cases[] = {
      {"missing file", "/d/none", FileAccess::readWrite, OsFault::fileNotFound},
      {"missing directory", "/e/f", FileAccess::readWrite, OsFault::pathNotFound},
      {"a file on the way", "/d/f/g", FileAccess::readOnly, OsFault::pathNotFound},
      {"a directory for writing", "/d/sub", FileAccess::readWrite, OsFault::isDirectory},
      {"a directory for reading", "/d/sub", FileAccess::readOnly, OsFault::isDirectory},
      {"a read-only file for writing", "/d/locked", FileAccess::writeOnly, OsFault::accessRefused},
      {"a read-only file for reading", "/d/locked", FileAccess::readOnly, OsFault::none},
  };
  for (const Case& c : cases) {
    OsFile file;
    EXPECT_EQ(openFile(c.path, c.access, file), c.fault) << c.what;
  }
  EXPECT_EQ(createEmptyFile("/e/new"), OsFault::pathNotFound);
  EXPECT_EQ(createEmptyFile("/d/sub"), OsFault::isDirectory);
  // A directory that is not writable refuses new names, and the refused creation must leave no
  // entry behind.
  memoryFiles().directories["/d/sub"].writable = false;
  EXPECT_EQ(createEmptyFile("/d/sub/new"), OsFault::accessRefused);
  EXPECT_EQ(memoryFiles().files.count("/d/sub/new"), 0u);

  OsFile readOnly = opened("/d/locked", FileAccess::readOnly);
  EXPECT_EQ(write(readOnly, "x", 0).fault, OsFault::wrongAccess);
  // Cutting through a read-only handle gives a different fault from writing through it.
  EXPECT_EQ(truncateFile(readOnly), OsFault::other);
  OsFile writeOnly = opened("/d/f", FileAccess::writeOnly);
  uint8_t byte = 0;
  EXPECT_EQ(readFileAt(writeOnly, &byte, 1, 0).fault, OsFault::wrongAccess);
  // Closing makes the handle itself unusable: a second close and a later write through it are both
  // refused.
  EXPECT_EQ(closeFile(writeOnly), OsFault::none);
  EXPECT_EQ(closeFile(writeOnly), OsFault::wrongAccess);
  EXPECT_EQ(write(writeOnly, "x", 0).fault, OsFault::wrongAccess);
}

TEST_F(MemoryFiles, TransfersAtOffsets) {
  OsFile file = opened("/d/f");
  EXPECT_EQ(file.length, 10);
  // Only 2 of the 4 bytes asked for lie before the end at 10.
  EXPECT_EQ(read(file, 4, 8), "89");
  EXPECT_EQ(read(file, 4, 20), "");
  // Offset 12 is two bytes past the end, so the gap at 10 and 11 is filled with zeros and the file
  // grows to 14 bytes. The expected string needs its explicit length, or it would end at the first
  // zero.
  EXPECT_EQ(write(file, "ab", 12).done, 2u);
  EXPECT_EQ(memoryFiles().files.at("/d/f").bytes, std::string("0123456789\0\0ab", 14));
  EXPECT_EQ(truncateFile(file), OsFault::none);
  EXPECT_EQ(memoryFiles().files.at("/d/f").bytes, "");
}

// A replacement keeps what this disk models of the old file's access, a read-only file's
// refusal of writes; the new file's own handle still writes, as an fchmod leaves an open
// descriptor's access. Where there is no old file the new one stays writable.
TEST_F(MemoryFiles, AReplacementKeepsAReadOnlyFileReadOnly) {
  memoryFiles().files["/d/locked"] = {"old", true};
  for (const char* old : {"/d/locked", "/d/f", "/d/none"}) {
    SCOPED_TRACE(old);
    const std::string fresh = std::string(old) + ".new";
    OsFile file;
    ASSERT_EQ(openPlainFile(fresh, PlainOpen::creating, file), OsFault::none);
    EXPECT_EQ(keepAccessOf(old, file), OsFault::none);
    EXPECT_EQ(write(file, "new", 0).fault, OsFault::none);
    EXPECT_EQ(closeFile(file), OsFault::none);
    EXPECT_EQ(replaceFile(fresh, old), OsFault::none);
    EXPECT_EQ(memoryFiles().files.at(old).bytes, "new");
    EXPECT_EQ(memoryFiles().files.at(old).readOnly, std::string(old) == "/d/locked");
  }
}

// The disk holds `capacity` bytes in all: a write takes what fits, then refuses.
TEST_F(MemoryFiles, AFullDiskTakesWhatFits) {
  // The three files hold 20 bytes, which leaves 3 free. Of the 6 bytes written at offset 8, two
  // overwrite and three lengthen the file to 13, so 5 are done and the sixth is refused.
  memoryFiles().capacity = 10 + 5 + 5 + 3;
  OsFile file = opened("/d/f");
  OsTransfer transfer = write(file, "abcdef", 8);
  EXPECT_EQ(transfer.done, 5u);
  EXPECT_EQ(transfer.fault, OsFault::noRoom);
  EXPECT_EQ(memoryFiles().files.at("/d/f").bytes, "01234567abcde");
  EXPECT_EQ(write(file, "zz", 0).fault, OsFault::none);  // within the file: no room needed
  transfer = write(file, "x", 13);
  EXPECT_EQ(transfer.done, 0u);
  EXPECT_EQ(transfer.fault, OsFault::noRoom);
  // The entries are the partial write and the one within the file. A write that moved no bytes
  // leaves none, and a partial one records just the bytes that were stored.
  ASSERT_EQ(memoryFiles().journal.size(), 2u);
  EXPECT_EQ(memoryFiles().journal[0].bytes, "abcde");
}

TEST_F(MemoryFiles, MatchesLetterCaseAsThePosixHalf) {
  auto contentOf = [&](const std::string& path) {
    OsFile file;
    OsFault fault = openFile(path, FileAccess::readOnly, file);
    if (fault != OsFault::none) return std::string("fault");
    std::string bytes = read(file, 10, 0);
    closeFile(file);
    return bytes;
  };
  EXPECT_EQ(contentOf("/d/Race.nm"), "mixed");  // the exact spelling first
  EXPECT_EQ(contentOf("/d/race.nm"), "upper");  // else the first match in byte order
  EXPECT_EQ(contentOf("/D/F"), "0123456789");
  memoryFiles().directories["/d"].listable = false;
  // With RACE.NM gone, the remaining Race.nm matches neither the spelling asked for nor its
  // capitals, so race.nm is not found once the directory cannot be listed.
  memoryFiles().files.erase("/d/RACE.NM");
  memoryFiles().files["/d/GEN.HST"] = {"gen", false};
  EXPECT_EQ(contentOf("/d/gen.hst"), "gen");  // the capitals, where nothing can be listed
  EXPECT_EQ(contentOf("/d/race.nm"), "fault");

  // A missing file is created with the spelling given; an existing one in
  // any spelling is left as it is.
  memoryFiles().directories["/d"].listable = true;
  EXPECT_EQ(createEmptyFile("/d/New.File"), OsFault::none);
  EXPECT_EQ(memoryFiles().files.count("/d/New.File"), 1u);
  EXPECT_EQ(createEmptyFile("/d/race.NM"), OsFault::none);
  EXPECT_EQ(createEmptyFile("/d/NEW.FILE"), OsFault::none);
  // The four are f, Race.nm, GEN.HST and New.File; the last two calls matched existing names and
  // added nothing.
  EXPECT_EQ(memoryFiles().files.size(), 4u);
}

TEST_F(MemoryFiles, PathsAsOnPosix) {
  PathStart start;
  // A leading backslash means the root, as a slash does on POSIX, while a drive letter has no
  // counterpart and is refused.
  EXPECT_EQ(pathStart("\\x", start), OsFault::none);
  EXPECT_EQ(start.root, "/");
  EXPECT_TRUE(start.components.empty());
  EXPECT_EQ(start.consumed, 0u);
  EXPECT_EQ(pathStart("c:x", start), OsFault::deviceUnavailable);
  // A run asks for the working directory once.
  memoryFiles().workingDirectory = "/d";
  startFileRun();
  EXPECT_EQ(pathStart("x", start), OsFault::none);
  EXPECT_EQ(start.components, std::vector<std::string>{"d"});
  EXPECT_EQ(start.consumed, 0u);
  std::string path;
  EXPECT_EQ(systemPath(start, {"d", "x", "y"}, path), OsFault::none);
  EXPECT_EQ(path, "/d/x/y");
  // Two separate limits: one name of 256 bytes is too long by itself, while 2100 names of two
  // letters are each short but exceed the path's limit together, at about 6300 bytes with
  // separators.
  EXPECT_EQ(systemPath(start, {std::string(256, 'n')}, path), OsFault::nameTooLong);
  EXPECT_EQ(systemPath(start, std::vector<std::string>(2100, "ab"), path), OsFault::nameTooLong);
  memoryFiles().workingDirectory = "/gone";
  // The new run is needed for the change to be seen, since the run before has already asked for
  // its directory.
  startFileRun();
  EXPECT_EQ(pathStart("x", start), OsFault::pathNotFound);
}

// A data flush makes a file's bytes and length durable, never a new name.
TEST_F(MemoryFiles, TheJournalKnowsWhatIsOnTheDisk) {
  OsFile f = opened("/d/f");
  write(f, "a", 0);
  truncateFile(f);
  ASSERT_EQ(createEmptyFile("/d/new"), OsFault::none);
  OsFile created = opened("/d/new");
  write(created, "n", 0);
  // One character per journal entry in order, D for durable and a dot for pending, so a whole
  // journal compares as one string.
  auto durable = [&] {
    std::string flags;
    for (const JournalEntry& entry : memoryFiles().journal) flags += entry.durable ? 'D' : '.';
    return flags;
  };
  // write, cut, create, the directory's flush, write
  EXPECT_EQ(durable(), "..DD.");
  // The flush makes the pending write to /d/new durable and adds a durable entry of its own, so
  // five characters become six. The write and the cut of /d/f stay pending until that file is
  // flushed.
  EXPECT_EQ(flushFileToDisk(created), OsFault::none);
  EXPECT_EQ(durable(), "..DDDD");
  EXPECT_EQ(flushFileToDisk(f), OsFault::none);
  EXPECT_EQ(durable(), "DDDDDDD");
  const std::vector<JournalEntry>& journal = memoryFiles().journal;
  EXPECT_EQ(journal[2].kind, JournalKind::create);
  EXPECT_EQ(journal[3].kind, JournalKind::flushDirectory);
  EXPECT_EQ(journal[3].path, "/d");
  EXPECT_LT(journal[0].call, journal[1].call);

  // In a directory that cannot be listed, the directory cannot be flushed either.
  memoryFiles().directories["/d"].listable = false;
  // The creation still succeeds, but no directory flush follows it in the journal, so the new name
  // stays pending.
  ASSERT_EQ(createEmptyFile("/d/other"), OsFault::none);
  EXPECT_EQ(memoryFiles().journal.back().kind, JournalKind::create);
  EXPECT_FALSE(memoryFiles().journal.back().durable);
}

// A replace journals the rename and flushes the directory, as the POSIX
// half does; a removal is durable only with a later flush of its directory.
// A handle follows its file to its new name, and one whose file lost its
// name journals nothing.
TEST_F(MemoryFiles, RenamesAndRemovalsAreJournaled) {
  OsFile created;
  ASSERT_EQ(openPlainFile("/d/f.new", PlainOpen::creating, created), OsFault::none);
  OsFile old = opened("/d/f");
  EXPECT_EQ(write(created, "new", 0).fault, OsFault::none);
  EXPECT_EQ(removePlainFile("/d/RACE.NM"), OsFault::none);
  EXPECT_EQ(removePlainFile("/d/none"), OsFault::none);
  EXPECT_EQ(replaceFile("/d/f.new", "/d/f"), OsFault::none);
  EXPECT_EQ(write(created, "!", 3).fault, OsFault::none);
  EXPECT_EQ(write(old, "gone", 0).fault, OsFault::none);
  EXPECT_EQ(flushFileToDisk(created), OsFault::none);
  EXPECT_EQ(flushFileToDisk(old), OsFault::none);
  EXPECT_EQ(memoryFiles().files.at("/d/f").bytes, "new!");

  const std::vector<JournalEntry>& journal = memoryFiles().journal;
  std::vector<JournalKind> kinds;
  std::string flags;
  for (const JournalEntry& entry : journal) {
    kinds.push_back(entry.kind);
    flags += entry.durable ? 'D' : '.';
  }
  EXPECT_EQ(kinds,
            (std::vector<JournalKind>{JournalKind::create, JournalKind::write, JournalKind::remove,
                                      JournalKind::rename, JournalKind::flushDirectory,
                                      JournalKind::write, JournalKind::flushData}));
  EXPECT_EQ(flags, "DDDDDDD");
  EXPECT_EQ(journal[2].path, "/d/RACE.NM");
  EXPECT_EQ(journal[3].path, "/d/f.new");
  EXPECT_EQ(journal[3].newName, "/d/f");
  EXPECT_EQ(journal[3].call, journal[4].call);
  EXPECT_EQ(journal[4].path, "/d");
  EXPECT_EQ(journal[5].path, "/d/f");

  // In a directory that cannot be listed, the directory cannot be flushed either.
  memoryFiles().directories["/d"].listable = false;
  EXPECT_EQ(replaceFile("/d/f", "/d/g"), OsFault::none);
  EXPECT_EQ(memoryFiles().journal.back().kind, JournalKind::rename);
  EXPECT_FALSE(memoryFiles().journal.back().durable);
}

// The test switch: flushes of one file reach nothing, so its writes stay pending.
TEST_F(MemoryFiles, IgnoredFlushesLeaveWritesPending) {
  // The disk is copied before the write, because the power-cut images are built from the state the
  // journal starts at.
  DiskImage start = memoryDisk();
  memoryFiles().flushesIgnoredFor = "f";
  OsFile f = opened("/d/f");
  write(f, "x", 0);
  // The ignored flush still reports success, and it adds no entry of its own to the journal.
  EXPECT_EQ(flushFileToDisk(f), OsFault::none);
  ASSERT_EQ(memoryFiles().journal.size(), 1u);
  EXPECT_FALSE(memoryFiles().journal[0].durable);
  std::vector<PowerCutImage> images = powerCutImages(start, memoryFiles().journal, 1, 1);
  // With a single one-byte write pending, the disk holds either the old byte or the new one, which
  // makes two images.
  EXPECT_EQ(images.size(), 2u);
}

TEST_F(MemoryFiles, TheConsoleIsKeptInMemory) {
  memoryConsole() = {};
  // A byte array has no closing zero, so sizeof gives exactly the four bytes to write.
  const uint8_t text[] = {'h', 'i', 13, 10};
  writeStandardOutput(text, sizeof text);
  EXPECT_EQ(memoryConsole().output, "hi\r\n");
  EXPECT_FALSE(standardOutputIsTerminal());
  waitForKeyPress();
  EXPECT_EQ(memoryConsole().keyWaits, 1);
  // The argument vector takes pointers to writable characters, so the words are arrays, not
  // literals. The program's own name is left out of the result.
  char program[] = "talmira";
  char argument[] = "DIR";
  char* argv[] = {program, argument};
  EXPECT_EQ(programArguments(2, argv), std::vector<std::string>{"DIR"});
}

}  // namespace
}  // namespace talmira::test
