// The whole job under libFuzzer: one input becomes a data directory, talmira
// runs on it in-process, and what it left behind is checked.
//
// Input: a header of seven 16-bit little-endian lengths, then the files'
// bytes back to back, in this order: race.nm, gen.hst, nextturn.hst,
// pdata.hst, xyplan.dat, messpnt.ext, mess.ext. A length of 0xFFFF means the
// file is absent (and takes no bytes). A header cut short reads as zeros, and
// a file whose length runs past the input gets whatever is left of it.
//
// The files go into the target's data directory (fuzz_files.h: real files or
// the in-memory disk), emptied before each input; then `talmira DIR` runs
// with its console going nowhere. The
// expected figures are read from the input with the program's own reading
// rule (bytes past the end of a file are zeros), never from its code; the
// message files are read by their layout in publish/message_format.h, and
// positions here are 1-based, as there:
//   participants  races whose word in gen.hst (bytes 47-68) is not zero;
//   old count     the word at bytes 1-2 of the old messpnt.ext.
// A violation aborts, so libFuzzer keeps the input:
//   1. The exit status is 0 or 1.
//   2. When the old count is not negative (a negative one is refused):
//      - the new count is the old count, or the old count plus one per
//        participant, and the latter after a normal end;
//      - the old entries (bytes 3 to 2 + 8 * old count, as far as the old
//        file had them) are unchanged;
//      - no byte of the old mess.ext that a counted entry claims has changed:
//        an entry that the old index held in full claims bytes P to P + N - 1
//        of the old mess.ext, as far as it reached, when its position P and
//        its length N are both 1 or more;
//      - the start rule: the new texts start at the later of two positions.
//        The first is the old last entry's position plus its length (32-bit
//        arithmetic); 1 for a count of 0; right after the end of the old
//        mess.ext when the old index ends inside its last counted entry
//        (count 1 or more) or is a single byte (count 0). The second is right
//        after the farthest byte that the counted entries claim. When the
//        first is below 1 the run fails;
//      - the bytes between the end of the old index and the first new entry
//        are zeros, so a cut entry stays counted with zeros for what it lacks;
//      - after a normal end, new entry j (from 0) goes to race after race of
//        the participants, each once, at that start plus j times its length,
//        which is the report's (18 + 1 + the turn line + 1 + 28 per
//        participant), and mess.ext holds the same text there each time,
//        starting with the encoded heading.
//   3. After a normal end talmira.log is 13 10, the turn line ("Turno", the
//      number with a blank or "-" before it, 13) and 10, 13 10, then one line
//      of 29 bytes per participant: a participating race's name as stored
//      (20 bytes, each race once), a blank, a four-character score field, a
//      point, a digit, 13 10. Names may hold 13 and 10, so the log is checked
//      by its exact length and these positions, not by looking for line ends.
#include "publish/message_format.h"
#include "support/host_files.h"
#include "support/job_runner.h"

#include "fuzz_files.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using talmira::test::hostFiles;

constexpr size_t fileCount = 7;
constexpr std::array<const char*, fileCount> fileNames = {hostFiles[0], hostFiles[1], hostFiles[2],
                                                          hostFiles[3], hostFiles[4], "messpnt.ext",
                                                          "mess.ext"};
enum FileIndex { raceFile, genFile, turnFile, planetFile, coordinateFile, indexFile, textFile };
constexpr uint16_t absentLength = 0xFFFF;

constexpr int raceCount = 11;
constexpr size_t namePosition = 331;
constexpr size_t nameLength = 20;
constexpr size_t participationPosition = 47;
constexpr size_t turnPosition = 19;
constexpr size_t raceLineLength = nameLength + 9;

struct HostFile {
  bool present = false;
  Bytes bytes;
};
using DataFiles = std::array<HostFile, fileCount>;

std::string directory;

// libFuzzer keeps the input that aborts; the directory would only be left behind in memory.
void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "whole_job_fuzzer: %s\n", what);
  talmira::fuzz::discardDataDirectory();
  std::abort();
}

uint8_t byteAt(const Bytes& bytes, size_t position) {
  return position <= bytes.size() ? bytes[position - 1] : uint8_t{0};
}

int16_t wordAt(const Bytes& bytes, size_t position) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(byteAt(bytes, position) | byteAt(bytes, position + 1) << 8));
}

uint32_t longAt(const Bytes& bytes, size_t position) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = value << 8 | byteAt(bytes, position + i);
  return value;
}

// Where entry k (from 1) of the message index starts.
size_t entryPosition(int32_t k) { return static_cast<size_t>(talmira::messageEntryPosition(k)); }

// A field of the entry that starts at `entry`, by its position within the entry.
size_t fieldPosition(size_t entry, int32_t at) { return entry + static_cast<size_t>(at) - 1; }

DataFiles splitInput(const uint8_t* data, size_t size) {
  DataFiles files;
  size_t next = 2 * fileCount;
  for (size_t k = 0; k < fileCount; ++k) {
    auto low = static_cast<unsigned>(2 * k < size ? data[2 * k] : 0);
    auto high = static_cast<unsigned>(2 * k + 1 < size ? data[2 * k + 1] : 0);
    auto length = static_cast<uint16_t>(low | high << 8);
    if (length == absentLength) continue;
    size_t take = next < size ? std::min(size_t{length}, size - next) : 0;
    files[k].present = true;
    if (take > 0) files[k].bytes.assign(data + next, data + next + take);
    next += take;
  }
  return files;
}

void writeDataFile(const char* name, const Bytes& bytes) {
  check(talmira::fuzz::putDataFile(name, bytes), "cannot write a data file");
}

// `length` bytes from the 0-based offset, fewer where the file ends, none
// when it is absent.
Bytes readDataFileAt(const char* name, uint64_t offset, size_t length) {
  Bytes bytes;
  check(talmira::fuzz::getDataFile(name, offset, length, bytes), "cannot read a data file");
  return bytes;
}

Bytes readDataFile(const char* name, size_t limit) { return readDataFileAt(name, 0, limit); }

int participantCount(const DataFiles& old) {
  int count = 0;
  for (size_t i = 0; i < raceCount; ++i) {
    if (wordAt(old[genFile].bytes, participationPosition + 2 * i) != 0) ++count;
  }
  return count;
}

// The turn line as the report has it: "Turno", a blank or "-", the digits.
std::string turnLine(const DataFiles& old) {
  int16_t turn = wordAt(old[turnFile].bytes, turnPosition);
  return std::string("Turno") + (turn < 0 ? "-" : " ") +
         std::to_string(turn < 0 ? -int32_t{turn} : int32_t{turn});
}

bool takesPart(const DataFiles& old, int16_t race) {
  return race >= 1 && race <= raceCount &&
         wordAt(old[genFile].bytes, participationPosition + 2 * static_cast<size_t>(race - 1)) != 0;
}

// For each byte of the old mess.ext, whether a counted entry claims it.
std::vector<bool> claimedTextBytes(const DataFiles& old, int16_t oldCount) {
  const Bytes& oldIndex = old[indexFile].bytes;
  const size_t textSize = old[textFile].bytes.size();
  // +1 where a claim starts, -1 after it ends: a running sum marks the bytes.
  std::vector<int> edges(textSize + 2, 0);
  for (int32_t k = 1; k <= oldCount; ++k) {
    size_t entry = entryPosition(k);
    if (entry + talmira::messageEntryLength - 1 > oldIndex.size()) break;
    auto first =
        static_cast<int32_t>(longAt(oldIndex, fieldPosition(entry, talmira::entryTextPositionAt)));
    int16_t length = wordAt(oldIndex, fieldPosition(entry, talmira::entryTextLengthAt));
    if (first < 1 || length < 1 || static_cast<size_t>(first) > textSize) continue;
    size_t last = std::min(textSize, static_cast<size_t>(first) + static_cast<size_t>(length) - 1);
    ++edges[static_cast<size_t>(first)];
    --edges[last + 1];
  }
  std::vector<bool> claimed(textSize + 1, false);
  int depth = 0;
  for (size_t p = 1; p <= textSize; ++p) {
    depth += edges[p];
    claimed[p] = depth > 0;
  }
  return claimed;
}

// Where the new texts must start by the start rule, from the old files alone.
int32_t expectedTextStart(const DataFiles& old, int16_t oldCount,
                          const std::vector<bool>& claimed) {
  const Bytes& oldIndex = old[indexFile].bytes;
  const auto afterTexts = static_cast<int32_t>(old[textFile].bytes.size() + 1);
  const size_t last = entryPosition(oldCount);
  int32_t afterLast = 1;
  if (oldCount == 0) {
    if (oldIndex.size() == 1) afterLast = afterTexts;
  } else if (oldIndex.size() >= last && oldIndex.size() < entryPosition(oldCount + 1) - 1) {
    afterLast = afterTexts;
  } else {
    auto length = static_cast<uint32_t>(
        int32_t{wordAt(oldIndex, fieldPosition(last, talmira::entryTextLengthAt))});
    afterLast = static_cast<int32_t>(
        longAt(oldIndex, fieldPosition(last, talmira::entryTextPositionAt)) + length);
  }
  if (afterLast < 1) return afterLast;
  auto farthest = static_cast<int32_t>(claimed.size()) - 1;
  while (farthest > 0 && !claimed[static_cast<size_t>(farthest)]) --farthest;
  return std::max(afterLast, farthest + 1);
}

// The entries and texts that a normal end appended.
void checkNewMessages(const DataFiles& old, const Bytes& newIndex, int16_t oldCount,
                      int participants, int32_t textStart) {
  // Without participants nothing is appended: an index cut inside its last
  // counted entry stays as short as it was.
  if (participants == 0) return;
  const auto textLength = static_cast<int32_t>(
      18 + 1 + turnLine(old).size() + 1 + 1 + (nameLength + 8) * static_cast<size_t>(participants));
  check(newIndex.size() >= entryPosition(oldCount + participants + 1) - 1,
        "a new entry is missing");
  static const uint8_t heading[18] = {73, 73, 73, 45, 93, 98, 91, 97, 82,
                                      84, 84, 86, 92, 45, 75, 75, 75, 26};
  std::array<bool, raceCount + 1> served{};
  Bytes first;
  for (int j = 0; j < participants; ++j) {
    size_t entry = entryPosition(oldCount + 1 + j);
    int16_t recipient = wordAt(newIndex, fieldPosition(entry, talmira::entryRecipientAt));
    check(takesPart(old, recipient) && !served[static_cast<size_t>(recipient)],
          "a new entry goes to no participant, or to one twice");
    served[static_cast<size_t>(recipient)] = true;
    check(wordAt(newIndex, fieldPosition(entry, talmira::entryTextLengthAt)) == textLength,
          "a new entry has not the report's length");
    auto position =
        static_cast<int32_t>(longAt(newIndex, fieldPosition(entry, talmira::entryTextPositionAt)));
    check(int64_t{position} == int64_t{textStart} + int64_t{j} * textLength,
          "a new text does not start where the old index says the new texts start");
    Bytes text = readDataFileAt(fileNames[textFile], static_cast<uint64_t>(position) - 1,
                                static_cast<size_t>(textLength));
    check(text.size() == static_cast<size_t>(textLength) &&
              std::equal(std::begin(heading), std::end(heading), text.begin()),
          "a new text does not begin with the encoded heading");
    if (j == 0) first = text;
    check(text == first, "the new texts differ");
  }
}

void checkMessageFiles(const DataFiles& old, int status, int participants) {
  const Bytes& oldIndex = old[indexFile].bytes;
  int16_t oldCount = wordAt(oldIndex, talmira::messageCountPosition);
  if (oldCount < 0) return;
  Bytes newIndex = readDataFile(fileNames[indexFile], std::numeric_limits<size_t>::max());
  int newCount = wordAt(newIndex, talmira::messageCountPosition);
  check(newCount == oldCount || newCount == oldCount + participants,
        "the count is neither the old one nor the old one plus the participants");
  check(status != 0 || newCount == oldCount + participants,
        "a normal end without every new message counted");

  // The counted entries end at entriesEnd; the old file had them up to oldEntriesEnd.
  size_t entriesEnd = entryPosition(oldCount + 1) - 1;
  size_t oldEntriesEnd = std::min(oldIndex.size(), entriesEnd);
  check(newIndex.size() >= oldEntriesEnd, "old entries were cut away");
  for (size_t p = entryPosition(1); p <= oldEntriesEnd; ++p) {
    check(byteAt(newIndex, p) == byteAt(oldIndex, p), "an old entry changed");
  }
  for (size_t p = std::max(oldIndex.size() + 1, entryPosition(1));
       p <= std::min(entriesEnd, newIndex.size()); ++p) {
    check(byteAt(newIndex, p) == 0,
          "what the old index lacked before the new entries is not zeros");
  }

  const Bytes& oldText = old[textFile].bytes;
  const std::vector<bool> claimed = claimedTextBytes(old, oldCount);
  Bytes newText = readDataFile(fileNames[textFile], oldText.size());
  for (size_t p = 1; p <= oldText.size(); ++p) {
    check(!claimed[p] || (p <= newText.size() && newText[p - 1] == oldText[p - 1]),
          "a byte of an old counted text changed");
  }
  int32_t textStart = expectedTextStart(old, oldCount, claimed);
  check(textStart >= 1 || status != 0, "a normal end where the old index gives no text start");
  if (status == 0) checkNewMessages(old, newIndex, oldCount, participants, textStart);
}

void checkScoreLog(const DataFiles& old, int participants) {
  std::string head = "\r\n" + turnLine(old) + "\r\n\r\n";
  Bytes log = readDataFile("talmira.log", std::numeric_limits<size_t>::max());
  check(log.size() == head.size() + raceLineLength * static_cast<size_t>(participants),
        "talmira.log does not have lineCount - 1 lines");
  check(std::memcmp(log.data(), head.data(), head.size()) == 0,
        "talmira.log does not start with the turn");

  std::array<bool, raceCount> listed{};
  for (size_t line = head.size(); line < log.size(); line += raceLineLength) {
    const uint8_t* bytes = log.data() + line;
    check(bytes[nameLength] == ' ' && bytes[nameLength + 5] == '.' &&
              bytes[nameLength + 6] >= '0' && bytes[nameLength + 6] <= '9' &&
              bytes[nameLength + 7] == 13 && bytes[nameLength + 8] == 10,
          "a race line of talmira.log is malformed");
    bool found = false;
    for (size_t i = 0; i < raceCount && !found; ++i) {
      if (listed[i] || !takesPart(old, static_cast<int16_t>(i + 1))) continue;
      found = true;
      for (size_t p = 0; p < nameLength && found; ++p) {
        found = bytes[p] == byteAt(old[raceFile].bytes, namePosition + nameLength * i + p);
      }
      listed[i] = found;
    }
    check(found, "a race line of talmira.log names no participating race not listed yet");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  directory = talmira::fuzz::makeDataDirectory();
  check(!directory.empty(), "cannot make the data directory");
  std::atexit(talmira::fuzz::discardDataDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataFiles old = splitInput(data, size);
  check(talmira::fuzz::emptyDataDirectory(), "cannot empty the data directory");
  for (size_t k = 0; k < fileCount; ++k) {
    if (old[k].present) writeDataFile(fileNames[k], old[k].bytes);
  }

  int status = talmira::test::runJobInProcess(directory);
  check(status == 0 || status == 1, "the exit status is neither 0 nor 1");

  int participants = participantCount(old);
  checkMessageFiles(old, status, participants);
  if (status == 0) checkScoreLog(old, participants);
  return 0;
}
