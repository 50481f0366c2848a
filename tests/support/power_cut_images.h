// The disk images that a power cut could leave, built from a run's journal.
//
// A kill leaves every write in the page cache, where it still reaches the
// disk; a power cut does not. The model is of files and names apart, as
// ext4 and XFS keep them: a file's bytes are durable up to its last data
// flush, whatever names it has had, and a name change (a creation, a
// rename, a removal) is durable once its directory has been flushed after
// it. At a crash point (after the first n entries of the journal):
//  - the name changes of a directory made since its last flush land as
//    their journals commit them, in order and each whole: none, the first,
//    the first two, ..., all, so that a rename leaves the old file or the
//    new one under the name, never neither, and a file under a name has the
//    bytes of the file that the name was given to;
//  - each file that the journal touched has a durable part, its bytes at
//    the start and every write and cut up to its last data flush, and
//    pending writes and cuts after that flush. A pending write may be lost,
//    may land after a later one, and may land in part, a sector at a time.
//    So each file in turn takes these variants, while every other file takes
//    none or all of its pending writes:
//     - every subset of its pending writes when there are at most
//       `everySubsetUpTo`; beyond that none, all, every prefix in program
//       order and `randomSubsets` random subsets;
//     - for each subset, the other orders of writes that overlap one another
//       (writes to distinct bytes land the same in any order): every order
//       of a group of up to `everyOrderUpTo`, beyond that the reversed order;
//     - for each subset, each write in it that crosses a sector boundary of
//       the file persisted as a part of its sectors (every proper part of up
//       to four sectors, else every proper prefix and suffix), one write at
//       a time;
// and every choice of the directories' name changes goes with each of
// these. A write that lands beyond the end of the file extends it, the gap
// reading as zeros.
//
// The random subsets of a file at a crash point depend only on the seed, the
// crash point and the file's first name in the journal, so a failing image
// can be made again from the three.
#pragma once

#include "support/disk_image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace talmira::test {

struct PowerCutLimits {
  size_t everySubsetUpTo = 8;
  size_t randomSubsets = 64;
  size_t everyOrderUpTo = 4;
  int64_t sectorSize = 512;
};

struct PowerCutImage {
  // Each name that the journal touched, with the bytes of the file the power
  // cut left under it; nullopt where it left no file. Every other file is as
  // at the start.
  std::map<std::string, std::optional<std::string>> files;
  // How the image was made, for a failure to name it: per directory, how
  // many of its pending name changes landed; per file, which of its pending
  // journal entries (numbered from 1) landed, in which order, torn.
  std::string how;
  // Equal for equal disks, whatever the crash point: over the files that
  // differ from the start.
  uint64_t hash = 0;
};

// The distinct images of a power cut after the first `crashPoint` entries.
std::vector<PowerCutImage> powerCutImages(const DiskImage& start,
                                          const std::vector<JournalEntry>& journal,
                                          size_t crashPoint, uint64_t seed,
                                          const PowerCutLimits& limits = {});

// The same, less those whose hash is in `known`, to which the new ones are
// added: an enumeration over every crash point makes each image once.
std::vector<PowerCutImage> newPowerCutImages(const DiskImage& start,
                                             const std::vector<JournalEntry>& journal,
                                             size_t crashPoint, uint64_t seed,
                                             std::unordered_set<uint64_t>& known,
                                             const PowerCutLimits& limits = {});

// The same, each handed to `take` as it is made rather than kept: the images
// of a large file take the memory of one at a time.
void takeNewPowerCutImages(const DiskImage& start, const std::vector<JournalEntry>& journal,
                           size_t crashPoint, uint64_t seed, std::unordered_set<uint64_t>& known,
                           const std::function<void(const PowerCutImage&)>& take,
                           const PowerCutLimits& limits = {});

// The disk that the next run finds: the start with the image's files.
DiskImage diskAfter(const DiskImage& start, const PowerCutImage& image);

}  // namespace talmira::test
