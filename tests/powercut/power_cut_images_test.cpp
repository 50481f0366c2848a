// The power-cut image builder on journals made by hand: what may and what
// may not be on the disk after a power cut at a given point.
#include "support/power_cut_images.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace talmira::test {
namespace {

JournalEntry write(const std::string& path, int64_t offset, const std::string& bytes) {
  return {JournalKind::write, path, offset, bytes};
}
JournalEntry cut(const std::string& path, int64_t length) {
  return {JournalKind::cut, path, length, ""};
}
JournalEntry flush(const std::string& path) { return {JournalKind::flushData, path, 0, ""}; }
JournalEntry create(const std::string& path) { return {JournalKind::create, path, 0, ""}; }
JournalEntry flushDirectory(const std::string& path) {
  return {JournalKind::flushDirectory, path, 0, ""};
}
JournalEntry rename(const std::string& from, const std::string& to) {
  JournalEntry entry{JournalKind::rename, from, 0, ""};
  entry.newName = to;
  return entry;
}
JournalEntry remove(const std::string& path) { return {JournalKind::remove, path, 0, ""}; }

DiskImage diskWith(const std::map<std::string, std::string>& files) {
  DiskImage disk;
  disk.directories.insert("/d");
  disk.files = files;
  return disk;
}

// What the file holds in each image; "-" where its name was lost.
std::multiset<std::string> contentsOf(const std::vector<PowerCutImage>& images,
                                      const std::string& path) {
  // A multiset, so that an image produced twice shows up as a difference.
  std::multiset<std::string> contents;
  for (const PowerCutImage& image : images) {
    auto found = image.files.find(path);
    // An image that says nothing about the path adds nothing; this is not the same as a lost name,
    // which is listed without contents and becomes "-".
    if (found == image.files.end()) continue;
    contents.insert(found->second ? *found->second : "-");
  }
  return contents;
}

TEST(PowerCutImages, FlushedWritesAlwaysLandAndLaterOnesMay) {
  DiskImage start = diskWith({{"/d/f", "...."}});
  std::vector<JournalEntry> journal = {write("/d/f", 0, "a"), flush("/d/f"), write("/d/f", 1, "b")};
  // With no entry done there is nothing to say about the file, so no contents are listed.
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 0, 1), "/d/f"), std::multiset<std::string>{});
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 1, 1), "/d/f"),
            (std::multiset<std::string>{"....", "a..."}));
  // The flush is entry 2, so from this point the write before it is on the disk in every image.
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 2, 1), "/d/f"),
            (std::multiset<std::string>{"a..."}));
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 3, 1), "/d/f"),
            (std::multiset<std::string>{"a...", "ab.."}));
}

TEST(PowerCutImages, EverySubsetOfUpToEightWrites) {
  DiskImage start = diskWith({{"/d/f", "...."}});
  std::vector<JournalEntry> journal = {write("/d/f", 0, "a"), write("/d/f", 2, "c"),
                                       write("/d/f", 5, "f")};
  // Three separate writes give 2^3 = 8 subsets. The one at offset 5 lies past the end of a 4-byte
  // file, so byte 4 is filled with zero and the length becomes 6.
  std::vector<PowerCutImage> images = powerCutImages(start, journal, 3, 1);
  EXPECT_EQ(contentsOf(images, "/d/f"),
            (std::multiset<std::string>{"....", "a...", "..c.", "a.c.", std::string("....\0f", 6),
                                        std::string("a...\0f", 6), std::string("..c.\0f", 6),
                                        std::string("a.c.\0f", 6)}));
  for (const PowerCutImage& image : images) EXPECT_FALSE(image.how.empty());
}

// Beyond eight: none, all, every prefix and random subsets from the seed.
TEST(PowerCutImages, PrefixesAndSeededSubsetsOfMoreWrites) {
  DiskImage start = diskWith({{"/d/f", std::string(20, '.')}});
  std::vector<JournalEntry> journal;
  for (int k = 0; k < 20; ++k)
    journal.push_back(write("/d/f", k, std::string(1, static_cast<char>('A' + k))));
  std::vector<PowerCutImage> images = powerCutImages(start, journal, 20, 7);
  std::multiset<std::string> contents = contentsOf(images, "/d/f");
  // Prefixes of 0 to 20 writes make 21, with none and all among them; 64 random subsets come on
  // top.
  EXPECT_EQ(images.size(), 21u + 64u);  // 2^20 subsets: the random ones are all new
  for (int prefix = 0; prefix <= 20; ++prefix) {
    std::string expected =
        std::string("ABCDEFGHIJKLMNOPQRST").substr(0, static_cast<size_t>(prefix)) +
        std::string(static_cast<size_t>(20 - prefix), '.');
    EXPECT_EQ(contents.count(expected), 1u) << prefix;
  }

  auto hashes = [&](uint64_t seed) {
    std::set<uint64_t> set;
    for (const PowerCutImage& image : powerCutImages(start, journal, 20, seed)) {
      set.insert(image.hash);
    }
    return set;
  };
  // The same seed must give the same images, or one that failed could not be built again.
  EXPECT_EQ(hashes(7), hashes(7));
  EXPECT_NE(hashes(7), hashes(8));
}

// While one file takes its subsets, every other file takes none or all of its writes.
TEST(PowerCutImages, OtherFilesTakeNoneOrAll) {
  DiskImage start = diskWith({{"/d/a", ".."}, {"/d/b", ".."}});
  std::vector<JournalEntry> journal = {write("/d/a", 0, "a"), write("/d/b", 0, "b"),
                                       write("/d/a", 1, "a"), write("/d/b", 1, "b")};
  std::vector<PowerCutImage> images = powerCutImages(start, journal, 4, 1);
  std::set<std::string> pairs;
  for (const PowerCutImage& image : images) {
    pairs.insert(*image.files.at("/d/a") + "|" + *image.files.at("/d/b"));
  }
  // The four subsets of a, each with none or all of b, make 8. The two partial subsets of b, with
  // none or all of a, add 4.
  EXPECT_EQ(pairs, (std::set<std::string>{"..|..", "a.|..", ".a|..", "aa|..", "..|bb", "a.|bb",
                                          ".a|bb", "aa|bb", "..|b.", "..|.b", "aa|b.", "aa|.b"}));
  // Equal counts mean that no pair was produced twice.
  EXPECT_EQ(images.size(), pairs.size());
}

// Only writes that overlap land in another order; a cut overlaps what lies beyond it.
TEST(PowerCutImages, OrdersOnlyAmongOverlappingWrites) {
  DiskImage start = diskWith({{"/d/f", "........"}, {"/d/log", "old content"}});
  std::vector<JournalEntry> journal = {write("/d/f", 0, "aaaa"), write("/d/f", 2, "bbbb"),
                                       write("/d/f", 7, "c"), cut("/d/log", 0),
                                       write("/d/log", 0, "new")};
  std::vector<PowerCutImage> images = powerCutImages(start, journal, 5, 1);
  auto distinct = [&](const std::string& path) {
    std::multiset<std::string> contents = contentsOf(images, path);
    return std::set<std::string>(contents.begin(), contents.end());
  };
  // "new content" is the write without the cut, "" the cut without the write. The write followed
  // by the cut also leaves "", so the other order adds no fifth text.
  EXPECT_EQ(distinct("/d/log"), (std::set<std::string>{"old content", "", "new content", "new"}));
  // Three writes have 8 subsets. The two that contain both a and b also exist in the other order,
  // which makes 10.
  EXPECT_EQ(distinct("/d/f"),
            (std::set<std::string>{"........", "aaaa....", "..bbbb..", ".......c", "aabbbb..",
                                   "aaaabb..", "aaaa...c", "..bbbb.c", "aabbbb.c", "aaaabb.c"}));
  // Ten of the texts with the log's none or all, and the log's other two
  // with the texts' none or all.
  EXPECT_EQ(images.size(), 24u);
}

TEST(PowerCutImages, AWriteAcrossSectorsLandsInPart) {
  DiskImage start = diskWith({{"/d/f", std::string(1200, 'o')}});
  std::vector<JournalEntry> journal = {write("/d/f", 300, std::string(300, 'x')),
                                       write("/d/f", 500, std::string(600, 'y'))};
  // The cut comes after entry 1, so the second write plays no part yet. The first covers bytes 300
  // to 599 and crosses the sector boundary at 512: 212 bytes lie before it and 88 after.
  std::vector<PowerCutImage> images = powerCutImages(start, journal, 1, 1);
  std::string old(1200, 'o');
  std::string first = old;
  first.replace(300, 212, std::string(212, 'x'));
  std::string second = old;
  second.replace(512, 88, std::string(88, 'x'));
  std::string whole = old;
  whole.replace(300, 300, std::string(300, 'x'));
  EXPECT_EQ(contentsOf(images, "/d/f"), (std::multiset<std::string>{old, whole, first, second}));

  // Three sectors: every proper part of them.
  std::vector<PowerCutImage> three = powerCutImages(start, {journal[1]}, 1, 1);
  // Bytes 500 to 1099 touch three sectors, split at 512 and 1024. Of the 2^3 parts, 6 are neither
  // empty nor whole; none and all are the other 2.
  EXPECT_EQ(three.size(), 2u + 6u);
  std::string middleOnly = old;
  middleOnly.replace(512, 512, std::string(512, 'y'));
  EXPECT_EQ(contentsOf(three, "/d/f").count(middleOnly), 1u);
}

TEST(PowerCutImages, ANewNameLastsOnlyWithItsDirectory) {
  DiskImage start = diskWith({});
  std::vector<JournalEntry> journal = {create("/d/new"), write("/d/new", 0, "n"), flush("/d/new"),
                                       flushDirectory("/"), flushDirectory("/d")};
  // Neither the flush of the file nor that of "/" secures the name, since the entry lives in /d.
  // Where the name did survive, the flushed contents are there with it.
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 4, 1), "/d/new"),
            (std::multiset<std::string>{"-", "n"}));
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 5, 1), "/d/new"),
            (std::multiset<std::string>{"n"}));
  // Just after the creation the name may be lost, or there with an empty file.
  EXPECT_EQ(contentsOf(powerCutImages(start, journal, 1, 1), "/d/new"),
            (std::multiset<std::string>{"-", ""}));
}

// The files under two names on the disk of each image, as "first|second";
// "-" where there is no file.
std::set<std::string> pairsOf(const DiskImage& start, const std::vector<PowerCutImage>& images,
                              const std::string& first, const std::string& second) {
  std::set<std::string> pairs;
  for (const PowerCutImage& image : images) {
    const DiskImage disk = diskAfter(start, image);
    auto shown = [&](const std::string& path) {
      auto found = disk.files.find(path);
      return found == disk.files.end() ? std::string("-") : found->second;
    };
    pairs.insert(shown(first) + "|" + shown(second));
  }
  return pairs;
}

// A replace as the tools make it: the leftover new file removed, the new one
// created, written and flushed, renamed over the old, the directory flushed.
// Until that flush the directory's changes land in order, each whole: the
// name has the old file or the new one whole, never neither, never a part.
TEST(PowerCutImages, ARenameLeavesTheOldFileOrTheNewWhole) {
  DiskImage start = diskWith({{"/d/h", "old"}, {"/d/h.new", "junk"}});
  std::vector<JournalEntry> journal = {remove("/d/h.new"),           create("/d/h.new"),
                                       write("/d/h.new", 0, "new!"), flush("/d/h.new"),
                                       rename("/d/h.new", "/d/h"),   flushDirectory("/d")};
  EXPECT_EQ(pairsOf(start, powerCutImages(start, journal, 3, 1), "/d/h", "/d/h.new"),
            (std::set<std::string>{"old|junk", "old|-", "old|", "old|new!"}));
  std::vector<PowerCutImage> beforeTheFlush = powerCutImages(start, journal, 5, 1);
  EXPECT_EQ(pairsOf(start, beforeTheFlush, "/d/h", "/d/h.new"),
            (std::set<std::string>{"old|junk", "old|-", "old|new!", "new!|-"}));
  EXPECT_EQ(beforeTheFlush.size(), 4u);
  for (const PowerCutImage& image : beforeTheFlush) {
    DiskImage disk = diskAfter(start, image);
    EXPECT_EQ(disk.files.count("/d/h.new"), image.files.at("/d/h.new") ? 1u : 0u) << image.how;
  }
  EXPECT_EQ(pairsOf(start, powerCutImages(start, journal, 6, 1), "/d/h", "/d/h.new"),
            (std::set<std::string>{"new!|-"}));

  // Without the flush of its bytes, the renamed file may reach the disk empty.
  journal.erase(journal.begin() + 3);
  EXPECT_EQ(pairsOf(start, powerCutImages(start, journal, 5, 1), "/d/h", "/d/h.new"),
            (std::set<std::string>{"|-", "new!|-"}));
}

// Each directory's changes land as far as its own journal got: a flush of
// one makes none of another's durable.
TEST(PowerCutImages, EachDirectoryKeepsItsOwnChanges) {
  DiskImage start = diskWith({{"/d/a", "a"}});
  start.directories.insert("/e");
  std::vector<JournalEntry> journal = {remove("/d/a"), create("/e/b"), flushDirectory("/e")};
  EXPECT_EQ(pairsOf(start, powerCutImages(start, journal, 2, 1), "/d/a", "/e/b"),
            (std::set<std::string>{"a|-", "-|-", "a|", "-|"}));
  EXPECT_EQ(pairsOf(start, powerCutImages(start, journal, 3, 1), "/d/a", "/e/b"),
            (std::set<std::string>{"a|", "-|"}));
}

// Equal disks hash equal whichever files the journal has touched so far.
TEST(PowerCutImages, ImagesAreKnownByTheirDisk) {
  DiskImage start = diskWith({{"/d/a", "a"}, {"/d/b", "b"}});
  std::vector<JournalEntry> journal = {write("/d/a", 0, "A"), write("/d/b", 0, "B")};
  std::set<uint64_t> first;
  for (const PowerCutImage& image : powerCutImages(start, journal, 1, 1)) first.insert(image.hash);
  std::set<uint64_t> second;
  for (const PowerCutImage& image : powerCutImages(start, journal, 2, 1)) {
    second.insert(image.hash);
  }
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 4u);
  // After entry 1 the disk holds a or A beside an untouched b. Both states return among the four
  // after entry 2, where the write to b did not land, and must keep their hashes.
  for (uint64_t hash : first) EXPECT_EQ(second.count(hash), 1u);

  std::vector<JournalEntry> creation = {create("/d/c")};
  std::vector<PowerCutImage> images = powerCutImages(start, creation, 1, 1);
  ASSERT_EQ(images.size(), 2u);
  for (const PowerCutImage& image : images) {
    DiskImage disk = diskAfter(start, image);
    // diskAfter lays an image over the starting disk: a lost name must leave no file at all, not
    // an empty one, and files the image does not mention keep their contents.
    EXPECT_EQ(disk.files.count("/d/c"), image.files.at("/d/c") ? 1u : 0u) << image.how;
    EXPECT_EQ(disk.files.at("/d/a"), "a");
  }
}

}  // namespace
}  // namespace talmira::test
